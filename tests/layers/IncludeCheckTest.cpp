// The include check on a small tree of its own: each kind of fault it must name, and what it
// must let through (arrows reached through a layer between, generated headers, build folders).
#include "IncludeCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The tree sits one level down in the test's own folder, so a test can put a file outside the root
// and still have it removed afterwards.
class IncludeCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the folder, so different tests running side by side don't
        // share a tree.
        FFolder = fs::temp_directory_path() /
                  ("tavrel-includes-" +
                   std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an aborted run may have left; a stray source would add messages to the exact
        // lists compared below.
        fs::remove_all(FFolder);
        FRoot = FFolder / "tree";
    }
    void TearDown() override { fs::remove_all(FFolder); }

    // Makes the parent folders as needed and replaces a file that is already there. The path is
    // relative to the root and may lead out of it.
    void Write(const std::string& file, const std::string& text) {
        fs::create_directories((FRoot / file).parent_path());
        std::ofstream(FRoot / file) << text;
    }

    fs::path FFolder; // the tree and what lies beside it
    fs::path FRoot;
    // "app" names only "broker", so it gets to "base" and "broker/wire" through it. "broker/wire"
    // lies within "broker" but is a layer of its own, without Qt.
    TLayerTable FTable{
        .Layers = {{"app", {"broker"}},
                   {"broker", {"base", "broker/wire"}},
                   {"base", {}},
                   {"broker/wire", {}, true},
                   {"server", {"broker/wire"}, true}},
        .Exceptions = {},
        .IncludeRoots = {"", "broker/wire"},
    };
};

TEST_F(IncludeCheckTest, NamesTheFileLineAndIncludeOfEveryFault) {
    // Nothing here is a fault: both layers are reached through broker, ui_Window.h counts as
    // generated, and app may use Qt.
    Write("app/Window.h", "#pragma once\n#include \"base/Pieces.h\"\n#include \"broker/wire/Request.h\"\n"
                          "#include \"ui_Window.h\"\n#include <QWidget>\n");
    Write("app/Window.cpp", "#include \"Window.h\"\n#include \"Window.moc\"\n");
    Write("base/Pieces.h", "#pragma once\n\n#include \"app/Window.h\"\n");
    // The spaces around the # show that an indented include is read as well.
    Write("broker/wire/Request.h", "#pragma once\n#include <string>\n  #  include \"Missing.h\"\n");
    // "Request.h" is not beside Net.cpp and is found through the include root "broker/wire", which
    // server may include. The other two lines are faults.
    Write("server/Net.cpp", "#include \"Request.h\"\n#include <QString>\n#include \"base/Pieces.h\"\n");
    Write("docs/Example.cpp", "int main() {}\n");
    // The empty cache file alone marks build as a build folder. If build or .hidden were walked,
    // each Made.cpp would be reported as in no layer.
    Write("build/CMakeCache.txt", "");
    Write("build/base/Made.cpp", "#include \"app/Window.h\"\n");
    Write(".hidden/base/Made.cpp", "#include \"app/Window.h\"\n");

    // The messages come in the order of the sorted paths, and within a file by line.
    EXPECT_EQ(LayerViolations(FRoot, FTable),
              (std::vector<std::string>{
                  "base/Pieces.h:3: #include \"app/Window.h\": base may not include app/Window.h (app)",
                  "broker/wire/Request.h:3: #include \"Missing.h\": not found beside the file or in an "
                  "include root",
                  "docs/Example.cpp: in no layer of the table",
                  "server/Net.cpp:2: #include <QString>: server builds without Qt",
                  "server/Net.cpp:3: #include \"base/Pieces.h\": server may not include base/Pieces.h (base)",
              }));
}

// A.cpp and B.cpp hold the same include, so only the file named in the exception can make the
// difference.
TEST_F(IncludeCheckTest, AnExceptionLetsThatOneIncludeThroughAndNoOther) {
    Write("base/Pieces.h", "#pragma once\n");
    Write("server/A.cpp", "#include \"base/Pieces.h\"\n");
    Write("server/B.cpp", "#include \"base/Pieces.h\"\n");
    FTable.Exceptions.push_back({"server/A.cpp", "base/Pieces.h", "for the test"});

    EXPECT_EQ(
        LayerViolations(FRoot, FTable),
        (std::vector<std::string>{
            "server/B.cpp:1: #include \"base/Pieces.h\": server may not include base/Pieces.h (base)"}));
}

TEST_F(IncludeCheckTest, AnIncludeLeavingTheTreeIsNotFound) {
    Write("base/Pieces.h", "#include \"../../outside.h\"\n");
    // The file really exists beside the tree, so the message comes from the path leaving the root
    // and not from a missing file.
    Write("../outside.h", "");
    EXPECT_EQ(LayerViolations(FRoot, FTable),
              (std::vector<std::string>{"base/Pieces.h:1: #include \"../../outside.h\": not found beside the "
                                        "file or in an include root"}));
}

TEST_F(IncludeCheckTest, FindsAWordInTheNamedFoldersOutsideTheExceptedOne) {
    Write("app/Window.cpp", "int a;\n// QSettings in a comment counts too\n");
    Write("app/store/Store.cpp", "QSettings s;\n");
    Write("server/Net.cpp", "QSettings s;\n");
    // Of the three files that hold the word, Store.cpp falls to the excepted folder and Net.cpp
    // lies outside the named one. The match is on plain text, so the comment counts.
    EXPECT_EQ(LinesMentioning(FRoot, "QSettings", {"app"}, "app/store"),
              (std::vector<std::string>{"app/Window.cpp:2: // QSettings in a comment counts too"}));
}

} // namespace
