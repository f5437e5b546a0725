// The demo set needs its lexicon: a server whose share/tavrel folder is missing refuses --demo
// with the reason and loads nothing, instead of starting with an empty look-up.
#include "server/store/Database.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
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

    int err[2];
    ASSERT_EQ(pipe(err), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], STDERR_FILENO);
        close(err[0]);
        close(err[1]);
        std::vector<std::string> args = {program.string(), "--db",   db,  "--listen",
                                         "127.0.0.1",      "--port", "0", "--demo"};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err[1]);
    std::string message;
    char c = 0;
    while (read(err[0], &c, 1) == 1)
        message += c;
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << message;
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
