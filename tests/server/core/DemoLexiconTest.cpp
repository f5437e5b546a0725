// The demo set needs its lexicon: a server whose share/tavrel folder is missing refuses --demo
// with the reason and loads nothing, instead of starting with an empty look-up.
#include "server/RunProgram.h"
#include "server/store/Database.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

TEST(DemoLexiconTest, DemoWithoutItsLexiconFailsLoudlyAndLoadsNothing) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tavrel-lexicon-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path dir = pattern;
    // A copy of the program in a bin/ folder with no share/tavrel beside it.
    std::filesystem::create_directories(dir / "bin");
    const std::filesystem::path program = dir / "bin" / "tavrel-server";
    std::filesystem::copy_file(TAVREL_SERVER_EXE, program);
    const std::string db = (dir / "clinic.db").string();

    const TProgramResult run =
        RunProgram({program.string(), "--db", db, "--listen", "127.0.0.1", "--port", "0", "--demo"});
    const std::string& message = run.Output;

    EXPECT_EQ(run.Status, 1) << message;
    EXPECT_NE(message.find("demo lexicon"), std::string::npos) << message;
    EXPECT_NE(message.find("not loaded"), std::string::npos) << message;
    {
        TDatabase check(db);
        EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM users", 0, -1), 0);
        EXPECT_EQ(check.QueryInt("SELECT COUNT(*) FROM patients", 0, -1), 0);
    }
    std::filesystem::remove_all(dir);
}

} // namespace
