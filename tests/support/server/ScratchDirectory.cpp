/*
 * Creates a uniquely named directory that lives as long as its object, and reads whole files for
 * comparison.
 */
#include "ScratchDirectory.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fs = std::filesystem;

TScratchDirectory::TScratchDirectory(const std::string& prefix) {
    // mkdtemp overwrites the six X characters in place, so afterwards this string is the real
    // path.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch directory from " + pattern);
    FRoot = pattern;
}

TScratchDirectory::~TScratchDirectory() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(FRoot, ignored);
}

std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}
