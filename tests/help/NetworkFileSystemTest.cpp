// A network location is told by the file system's type number, whatever the path looks like.
#include "help/NetworkFileSystem.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the sorting of type numbers, the walk from a file's path up to a folder that exists, and
// the real probe. The walk asks a replaceable probe, so its test needs no network mount.
constexpr unsigned long kExt4 = 0xEF53;
constexpr unsigned long kNfs = 0x6969;

// With a 64-bit long the last value becomes 0xFFFFFFFFFF534D42 and must count as 0xFF534D42.
TEST(NetworkFileSystemTest, KnowsTheNetworkTypesAndNoLocalOnes) {
    for (unsigned long type :
         {0x6969UL, 0x517BUL, 0xFF534D42UL, 0xFE534D42UL, 0x5346414FUL, 0x73757245UL, 0x01021997UL})
        EXPECT_TRUE(IsNetworkFileSystemType(type)) << std::hex << type;
    // ext4, xfs, btrfs, tmpfs, overlay
    for (unsigned long type : {0xEF53UL, 0x58465342UL, 0x9123683EUL, 0x01021994UL, 0x794C7630UL})
        EXPECT_FALSE(IsNetworkFileSystemType(type)) << std::hex << type;
    // f_type read as a sign-extended word still matches.
    EXPECT_TRUE(IsNetworkFileSystemType(
        static_cast<unsigned long>(static_cast<long>(static_cast<int>(0xFF534D42U)))));
}

// Installs a probe for one scope and puts the previous one back on leaving it, even after a failed
// assertion.
class TInjectedProbe {
public:
    explicit TInjectedProbe(TFileSystemTypeProbe probe)
        : FPrevious(SetFileSystemTypeProbe(std::move(probe))) {}
    ~TInjectedProbe() { SetFileSystemTypeProbe(FPrevious); }

private:
    TFileSystemTypeProbe FPrevious;
};

TEST(NetworkFileSystemTest, AsksForTheFolderOfTheFileAndClimbsOverMissingFolders) {
    QStringList asked;
    // Declared after the list it fills, so it is removed first.
    TInjectedProbe probe([&](const QString& folder) -> std::optional<unsigned long> {
        asked << folder;
        if (folder == u"/mnt/share")
            return kNfs;
        if (folder == u"/")
            return kExt4;
        // No type means the folder is missing, and the parent is asked next. The climb ends at the
        // first answer, so "/" is not asked for the share.
        return std::nullopt;
    });
    EXPECT_TRUE(IsOnNetworkFileSystem(QStringLiteral("/mnt/share/missing/Tavrel_help_file.qch")));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("/mnt/share/missing"), QStringLiteral("/mnt/share")}));
    // The same spelling on a local disk is local.
    EXPECT_FALSE(IsOnNetworkFileSystem(QStringLiteral("/opt/tavrel/Tavrel_help_file.qch")));
}

TEST(NetworkFileSystemTest, TheRealProbeReadsTheTypeOfAnExistingFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(FileSystemTypeOf(dir.path()).has_value());
    // The probe itself does not climb: a missing folder has no type.
    EXPECT_FALSE(FileSystemTypeOf(dir.filePath(QStringLiteral("no/such/folder"))).has_value());
}

} // namespace
