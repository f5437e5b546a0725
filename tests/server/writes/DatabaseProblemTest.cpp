// A write that the database cannot take answers "database problem; nothing was saved", and nothing
// of it is stored: here the database file has been made read-only under the server.
#include "WritesFixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Makes a file read-only for this process while it lives: its mode, and where the process may
// pass over the mode (as root does) the file's immutable flag as well.
class TReadOnlyFile {
public:
    explicit TReadOnlyFile(std::string path) : FPath(std::move(path)) {
        struct stat st {};
        if (stat(FPath.c_str(), &st) != 0)
            return;
        FMode = st.st_mode & 07777;
        chmod(FPath.c_str(), 0444);
        if (!Writable())
            return;
        if (const int fd = open(FPath.c_str(), O_RDONLY); fd >= 0) {
            int flags = 0;
            if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                flags |= FS_IMMUTABLE_FL;
                FImmutable = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
            }
            close(fd);
        }
    }
    ~TReadOnlyFile() {
        if (FImmutable) {
            if (const int fd = open(FPath.c_str(), O_RDONLY); fd >= 0) {
                int flags = 0;
                if (ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
                    flags &= ~FS_IMMUTABLE_FL;
                    ioctl(fd, FS_IOC_SETFLAGS, &flags);
                }
                close(fd);
            }
        }
        chmod(FPath.c_str(), FMode);
    }
    TReadOnlyFile(const TReadOnlyFile&) = delete;
    TReadOnlyFile& operator=(const TReadOnlyFile&) = delete;

    // Whether the file can still be opened for writing.
    bool Writable() const {
        const int fd = open(FPath.c_str(), O_RDWR);
        if (fd >= 0)
            close(fd);
        return fd >= 0;
    }

private:
    std::string FPath;
    mode_t FMode = 0644;
    bool FImmutable = false;
};

class TDatabaseProblemTest : public TWritesTest {};

TEST_F(TDatabaseProblemTest, WriteToAReadOnlyDatabaseFileAnswersThatNothingWasSaved) {
    const std::string before = DatabaseText();
    TReadOnlyFile readOnly(FServer.DatabasePath());
    if (readOnly.Writable())
        GTEST_SKIP() << "this process can write to any file and may not set the immutable flag";

    // A second server on the same file: its connections can open the file for reading only.
    TServerSettings settings = FServer.Server().Settings();
    settings.Port = 0;
    TServer server(settings);
    server.Start();
    TWireClient client;
    client.Connect(server.Port());
    ASSERT_TRUE(client.SignOn(AccessOf(kProvider), VerifyOf(kProvider)));
    ASSERT_TRUE(client.CreateContext());
    client.CountWidth = 4;
    ASSERT_EQ(client.Call("KDTV1 LOCK", {std::to_string(kEnrolled) + "^10"}).Text, "1");
    // Reads still answer.
    EXPECT_FALSE(client.Call("KDTV1 ACDATA", {std::to_string(kEnrolled)}).IsError);

    const TWireReply reply =
        client.Call("KDTV2 REMIND", {std::to_string(kEnrolled), "01/02/2027", "Check CBC"});
    EXPECT_TRUE(reply.IsError);
    EXPECT_EQ(reply.Text,
              "The server could not complete KDTV2 REMIND because of a database problem; nothing was saved.");
    const TWireReply save = client.Call("KDTV1 COMPTEST", {TVisitSave::Typical(kEnrolled).Argument()});
    EXPECT_TRUE(save.IsError);
    EXPECT_NE(save.Text.find("because of a database problem; nothing was saved."), std::string::npos)
        << save.Text;
    EXPECT_EQ(DatabaseText(), before);
    server.Stop();
    server.Wait();
}

} // namespace
