// The folders are layers and every include points down them: app above encounter, accessibility,
// help and report, those above foundation, foundation above broker, broker above base and
// broker/wire. The server stands beside the client on broker/wire, quality and hl7 and builds without
// Qt, as do its tests. Tests, benchmarks and fuzz targets stand above everything; nothing of the
// program includes them.
#include "IncludeCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const TLayerTable kTavrelLayers{
    .Layers =
        {
            {"app", {"encounter", "accessibility", "help", "report", "quality", "version"}},
            {"encounter", {"foundation"}},
            {"accessibility", {"foundation"}},
            {"help", {"foundation"}},
            {"report", {"foundation"}},
            {"foundation", {"broker"}},
            {"broker", {"base", "broker/wire"}},
            {"base", {}},
            {"broker/wire", {}, true},
            {"quality", {}, true},
            {"hl7", {}, true},
            {"server", {"broker/wire", "quality", "hl7", "version"}, true},
            {"version", {}, true},
            {"tools", {"foundation", "version"}},
            // The server's tests and their support build in a server-only build, without Qt.
            {"tests",
             {"app", "tools", "server", "tests/support/gui", "tests/support/peer", "tests/support/saml",
              "tests/support/server", "tests/support/token"}},
            {"tests/wire", {"broker/wire", "tests/support/peer"}, true},
            {"tests/quality", {"quality"}, true},
            {"tests/hl7", {"hl7"}, true},
            {"tests/server", {"server", "tests/support/server", "tests/support/saml"}, true},
            {"tests/support/gui", {"foundation"}},
            {"tests/support/peer", {"broker/wire"}, true},
            {"tests/support/saml", {"server"}, true},
            {"tests/support/server", {"server"}, true},
            {"tests/support/token", {"tests/support/saml"}},
            {"bench",
             {"app", "server", "hl7", "tests/support/gui", "tests/support/peer", "tests/support/server"}},
            {"fuzz", {"app", "server", "hl7"}},
        },
    .Exceptions =
        {
            {"tests/server/writes/KillRestartTest.cpp", "bench/server_writes/KillSaveCheck.h",
             "one kill-and-restart check serves the benchmark (large counts) and the suite (small)"},
        },
    .IncludeRoots = {"", "foundation", "foundation/remote", "broker/wire", "tests/support",
                     "tests/support/peer", "tests/support/saml", "tests/support/token", "tests/signon",
                     "tests/broker", "tests/app/startup"},
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

TEST(LayersTest, EveryIncludeOfTheTreePointsDownTheLayers) {
    const std::vector<std::string> violations = LayerViolations(TAVREL_SOURCE_DIR, kTavrelLayers);
    EXPECT_TRUE(violations.empty()) << Joined(violations);
}

TEST(LayersTest, TheWalkerSeesTheWholeTree) {
    const std::vector<fs::path> files = SourceFiles(TAVREL_SOURCE_DIR);
    for (const char* file :
         {"app/TfrmTavrel.h", "broker/wire/Request.h", "server/main.cpp", "tests/layers/LayersTest.cpp"})
        EXPECT_NE(std::find(files.begin(), files.end(), fs::path(file)), files.end()) << file;
    for (const fs::path& file : files)
        EXPECT_NE(file.begin()->string().front(), '.') << file;
}

// The settings store is opened in one place, which knows every key, its part and its default.
TEST(LayersTest, OnlyTheSettingsLayerOpensTheSettingsStore) {
    const std::vector<std::string> lines = LinesMentioning(
        TAVREL_SOURCE_DIR, "QSettings",
        {"app", "encounter", "accessibility", "help", "report", "foundation", "broker", "base", "tools"},
        "broker/settings");
    EXPECT_TRUE(lines.empty()) << Joined(lines);
}

} // namespace
