#pragma once
// Catches what the server writes to stderr (its log) into a temporary file for the life of the
// object, so a test can read the lines exactly as an operator would see them.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

class TLogCapture {
public:
    TLogCapture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-log-XXXXXX").string();
        FFile = ::mkstemp(pattern.data());
        FPath = pattern;
        std::fflush(stderr);
        FSaved = ::dup(STDERR_FILENO);
        ::dup2(FFile, STDERR_FILENO);
    }
    ~TLogCapture() {
        Restore();
        ::close(FFile);
        std::filesystem::remove(FPath);
    }
    TLogCapture(const TLogCapture&) = delete;
    TLogCapture& operator=(const TLogCapture&) = delete;

    // Puts stderr back; the captured text stays readable.
    void Restore() {
        if (FSaved >= 0) {
            std::fflush(stderr);
            ::dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
            FSaved = -1;
        }
    }
    std::string Text() const {
        std::fflush(stderr);
        std::ifstream in(FPath, std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(Text());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string FPath;
    int FFile = -1;
    int FSaved = -1;
};
