// The kept visit of a patient: which typed values are kept, the file's text, its name and its
// permissions.
#include "app/logic/completion/VisitRecovery.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace completion;
using namespace Qt::StringLiterals;

namespace {

// Keeps the nine permission bits for owner, group and others. If stat fails the result is 0, which
// equals neither 0600 nor 0700, so a file that was never written fails the comparison.
unsigned ModeOf(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777) : 0u;
}

TVisitRecovery Sample() {
    TVisitRecovery kept;
    kept.PatientId = QStringLiteral("100");
    kept.PatientName = QStringLiteral("DOE,JOHN Q");
    kept.SavedAt = QStringLiteral("1/4/27 9:30 AM");
    // The line feed, the quotes and the ^|= signs are there to break a format that does not escape
    // its values or that splits on such separators.
    kept.Values = {{QStringLiteral("memNCom"), QStringLiteral("two\nlines \"quoted\" ^|=")},
                   {QStringLiteral("rbSoffice"), QStringLiteral("1")}};
    kept.PatientInstructions = {QStringLiteral("Take 5 mg every day.")};
    return kept;
}

} // namespace

TEST(VisitRecovery, OnlyTheValuesThatChangedOrAreNewAreKeptInTheWindowsOrder) {
    // The two lists are ordered differently on purpose: values must be matched by name, not by
    // position. "a" and "b" are equal and drop out, "c" went from empty to typed, and "d" is new,
    // so c and d remain in the order of the second list.
    const TTypedValues before = {{u"a"_s, u"1"_s}, {u"b"_s, u"x"_s}, {u"c"_s, QString()}};
    const TTypedValues now = {{u"c"_s, u"typed"_s}, {u"a"_s, u"1"_s}, {u"b"_s, u"x"_s}, {u"d"_s, u"0"_s}};
    EXPECT_EQ(ChangedValues(before, now), (TTypedValues{{u"c"_s, u"typed"_s}, {u"d"_s, u"0"_s}}));
    EXPECT_TRUE(ChangedValues(now, now).isEmpty());
}

TEST(VisitRecovery, TheTextReadsBackWholeAndAnythingElseIsRefused) {
    // The sample goes through the writer and the reader, so a change to one side of the format
    // without the other shows up here.
    const std::optional<TVisitRecovery> back = ParseRecovery(RecoveryText(Sample()));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PatientId, QStringLiteral("100"));
    EXPECT_EQ(back->PatientName, QStringLiteral("DOE,JOHN Q"));
    EXPECT_EQ(back->Values, Sample().Values);
    EXPECT_EQ(back->PatientInstructions, Sample().PatientInstructions);
    // Five bytes off the end leave a text that starts correctly but is unfinished, as after an
    // interrupted write. The further texts fail for reasons of their own: nothing at all, no JSON,
    // another kind, and a value that has a name but no content.
    QByteArray cut = RecoveryText(Sample());
    cut.chop(5);
    for (const QByteArray& text : {QByteArray(), QByteArray("not a kept visit"), cut,
                                   QByteArray(R"({"kind":"other","format":1,"patient":"100"})"),
                                   QByteArray(R"({"kind":"tavrel-visit-recovery","format":1,"patient":"100",)"
                                              R"("values":[["only a name"]]})")})
        EXPECT_FALSE(ParseRecovery(text)) << text.constData();
}

TEST(VisitRecovery, ThePatientIdentifierCannotNameAnotherFile) {
    const QString path = RecoveryFilePath(QStringLiteral("/data"), QStringLiteral("../../etc/x"));
    EXPECT_TRUE(path.startsWith(u"/data/visit-"));
    // "/data/" is six characters long, so the rest is the file name alone, and a slash in it would
    // mean another folder.
    EXPECT_FALSE(path.mid(6).contains(u'/'));
    EXPECT_FALSE(path.contains(u".."));
    // One identifier is the beginning of the other, so a shortened name could make two patients
    // share a file.
    EXPECT_NE(RecoveryFilePath(QStringLiteral("/d"), QStringLiteral("100")),
              RecoveryFilePath(QStringLiteral("/d"), QStringLiteral("1000")));
}

TEST(VisitRecovery, TheFileIsTheUsersAloneAndBelongsToItsPatient) {
    QTemporaryDir dir;
    // This folder does not exist yet. The write has to create it, and the 0700 check below is
    // about that new folder.
    const QString folder = dir.path() + QStringLiteral("/kept");
    const QString path = RecoveryFilePath(folder, QStringLiteral("100"));
    ASSERT_TRUE(WriteRecoveryFile(path, Sample()));
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ModeOf(folder), 0700u);
    // Written again over a file another program made readable: the new one is the user's alone.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    TVisitRecovery second = Sample();
    // Other values than in the first write, so that reading them back proves the second write
    // replaced the content.
    second.Values = {{QStringLiteral("edtPtNote"), QStringLiteral("second")}};
    ASSERT_TRUE(WriteRecoveryFile(path, second));
    EXPECT_EQ(ModeOf(path), 0600u);
    // Asserted first because the next line dereferences the result.
    ASSERT_TRUE(ReadRecoveryFile(path, QStringLiteral("100")));
    EXPECT_EQ(ReadRecoveryFile(path, QStringLiteral("100"))->Values, second.Values);
    // The path is right and the file is readable, but it was written for patient 100: the reader
    // compares the patient too and returns nothing for 101.
    EXPECT_FALSE(ReadRecoveryFile(path, QStringLiteral("101")));
    // A missing file gives an empty result in the same way as a file of another patient.
    EXPECT_FALSE(ReadRecoveryFile(folder + QStringLiteral("/none.json"), QStringLiteral("100")));
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 1);
}
