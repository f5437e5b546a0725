#pragma once
// Where the server's run-time data lies: share/tavrel beside the folder of its executable, so the
// installed /usr/bin/tavrel-server reads /usr/share/tavrel and build/bin/tavrel-server (and every
// test beside it) the build folder's share/tavrel, which links to the source tree's data.
#include <filesystem>

std::filesystem::path ServerDataFolder();
