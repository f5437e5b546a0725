/*
 * Finds the data folder from the running executable's path, or relative to the working directory.
 */
#include "server/DataFolder.h"

std::filesystem::path ServerDataFolder() {
    std::error_code ec;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return "share/tavrel";
    return executable.parent_path().parent_path() / "share" / "tavrel";
}
