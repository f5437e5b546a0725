/*
 * Checks three helpers for program files: a checksum over a file's content, the version values
 * built into an executable, and the comparison of two version texts. Sample files are written to a
 * temporary folder, while the version values are read from the running test executable itself.
 * Files that are missing or carry no version must give 0 or empty text, not an error.
 */
#include "FileCrc32.h"
#include "FileVersion.h"
#include "VersionCompare.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The file is closed when the function returns, so its bytes are on disk before the caller reads
// the path. The folder must outlive that use, as it deletes its files with itself.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

TEST(FileCrc32Test, KnownVectors) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray large;
    for (int i = 0; i < 100000; ++i) // crosses several read blocks
        large.append(char(i * 7));
    const struct {
        QByteArray Bytes;
        std::uint32_t Expected;
    } cases[] = {
        {QByteArray(), 0x00000000u},
        {QByteArray("123456789"), 0xCBF43926u},
        {QByteArray("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
        {QByteArray(1, 'a'), 0xE8B7BE43u},
    };
    // Numbers the files, so that no row overwrites another's.
    int n = 0;
    for (const auto& c : cases)
        EXPECT_EQ(FileCrc32(WriteFile(dir, QString::number(n++), c.Bytes)), c.Expected)
            << c.Bytes.toStdString();
    // Reading block by block gives what one pass over the bytes gives.
    EXPECT_EQ(FileCrc32(WriteFile(dir, u"large"_s, large)),
              Crc32Update(0, large.constData(), std::size_t(large.size())));
    // The same result as for an empty file, so 0 alone does not tell whether the file exists.
    EXPECT_EQ(FileCrc32(dir.filePath(u"missing"_s)), 0u);
}

TEST(FileVersionValueTest, ReadsTheValuesTheBuildEmbedded) {
    // This test executable is built with tavrel_embed_version.
    const QString self = QString::fromLocal8Bit(TAVREL_TEST_EXECUTABLE);
    EXPECT_EQ(FileVersionValue(self, u"FileVersion"_s), u"4.3.2.1"_s);
    EXPECT_EQ(FileVersionValue(self, u"ProductName"_s), u"Tavrel"_s);
    EXPECT_EQ(FileVersionValue(self, u"InternalName"_s), u"foundation_tests"_s);
    EXPECT_EQ(FileVersionValue(self, u"Comments"_s), u"A \"quoted\" comment"_s);
    EXPECT_FALSE(FileVersionValue(self, u"CompanyName"_s).isEmpty());
    EXPECT_FALSE(FileVersionValue(self, u"LegalCopyright"_s).isEmpty());
    bool ok = false;
    // A failed conversion would give 0, and ok shows that the whole text was a number.
    EXPECT_GT(FileVersionValue(self, u"LinkDate"_s).toLongLong(&ok), 1600000000);
    EXPECT_TRUE(ok);
    EXPECT_EQ(FileVersionValue(self, u"NoSuchValue"_s), QString());
}

TEST(FileVersionValueTest, FilesWithoutVersionGiveEmptyText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The literal is split because the E of ELF is a hex digit and would be read as part of \x7f.
    QByteArray truncatedElf("\x7f"
                            "ELF\x02\x01\x01",
                            7);
    // 7 + 60 bytes are more than the 64 of a 64-bit ELF header, so the header itself is complete
    // and only the places it points to are out of reach.
    truncatedElf.append(QByteArray(60, '\xff')); // section table far beyond the end of the file
    const QString paths[] = {
        WriteFile(dir, u"text"_s, "not an executable"),
        WriteFile(dir, u"empty"_s, QByteArray()),
        WriteFile(dir, u"truncated"_s, truncatedElf),
        dir.filePath(u"missing"_s),
    };
    for (const QString& path : paths)
        EXPECT_EQ(FileVersionValue(path, u"FileVersion"_s), QString()) << path.toStdString();
}

TEST(VersionNotLaterTest, Table) {
    const struct {
        QString A, B;
        bool Expected;
    } cases[] = {
        {u"1.0.0.5"_s, u"1.0.0.5"_s, true},
        {u"1.0.1.0"_s, u"1.0.0.9"_s, false},
        {u"1.2"_s, u"1.2.0.0"_s, true},
        {u"1,0,0,3"_s, u"1.0.0.4"_s, true},
        {u"1.0.0.4"_s, u"1,0,0,3"_s, false},
        {u"1.10.0.0"_s, u"1.9.0.0"_s, false},
        {u"1.x.0.0"_s, u"1.0.0.0"_s, true},
        {QString(), u"0.0.0.0"_s, true},
        {u"2.0.0.0"_s, QString(), false},
        {u"1.0.0.0.9"_s, u"1.0.0.0"_s, true}, // a fifth number is not compared
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionNotLater(c.A, c.B), c.Expected) << c.A.toStdString() << " vs " << c.B.toStdString();
}
