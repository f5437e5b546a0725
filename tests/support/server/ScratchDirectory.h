#pragma once
// A fresh directory under the system temporary directory for a test's files, removed with all it
// holds when the test ends.
#include <string>

class TScratchDirectory {
public:
    // `prefix` starts the directory's name ("tavrel-restore" gives tavrel-restore-XXXXXX).
    explicit TScratchDirectory(const std::string& prefix);
    ~TScratchDirectory();
    TScratchDirectory(const TScratchDirectory&) = delete;
    TScratchDirectory& operator=(const TScratchDirectory&) = delete;

    const std::string& Root() const { return FRoot; }
    std::string Path(const std::string& name) const { return FRoot + "/" + name; }

private:
    std::string FRoot;
};

// The whole content of a file, byte for byte ("" when it cannot be read).
std::string FileBytes(const std::string& path);
