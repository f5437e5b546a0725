// Entry editing: the next-draw line held aside, the audit lines and the "KDTV1 LOG" list.
#include "app/logic/visit/EntryEditing.h"

#include <gtest/gtest.h>

using namespace visit;

namespace {

// Builds the comment lists used as input and as expected results. The literals are read as
// Latin-1, so a character outside it would not arrive as written.
QStringList Lines(std::initializer_list<const char*> lines) {
    QStringList list;
    for (const char* line : lines)
        list << QString::fromLatin1(line);
    return list;
}

// Audit lines at the end are passed over when the last line is judged: from "a", "Next draw:
// 1/2/2027", "Edited by: DOC - 12/20/2026 10:00" the middle line is held, and the other two stay
// in their order. "none" empties the memo only when it stands alone; with another line after it,
// both are kept.
TEST(HeldAsideNextDraw, TheLastLineDecides) {
    struct TCase {
        QStringList Comments;
        QStringList Shown;
        // Empty when nothing is to be held; an empty and a null QString compare equal, so either
        // result passes.
        const char* Held;
    } cases[] = {
        // The lone "none" of an entry without comments shows an empty memo.
        {Lines({"none"}), {}, ""},
        {Lines({"Dose held", "Next draw: 12/30/2026"}), Lines({"Dose held"}), "Next draw: 12/30/2026"},
        {Lines({"Missed appointment"}), {}, "Missed appointment"},
        {Lines({"a", "Next draw: 1/2/2027", "Edited by: DOC - 12/20/2026 10:00"}),
         Lines({"a", "Edited by: DOC - 12/20/2026 10:00"}), "Next draw: 1/2/2027"},
        {Lines({"a", "Edited by: DOC - 12/20/2026"}), Lines({"a", "Edited by: DOC - 12/20/2026"}), ""},
        {Lines({"Edited by: DOC"}), Lines({"Edited by: DOC"}), ""},
        // A last line that is no next-draw line is the clinician's text: it stays as written.
        {Lines({"INR in goal. No change to dosing."}), Lines({"INR in goal. No change to dosing."}), ""},
        {Lines({"Dose held", "Call on Friday"}), Lines({"Dose held", "Call on Friday"}), ""},
        {Lines({"none", "Call on Friday"}), Lines({"none", "Call on Friday"}), ""},
        // "Nextday" is not the word "Next": the line is an ordinary comment.
        {Lines({"Nextday call"}), Lines({"Nextday call"}), ""},
        {{}, {}, ""},
    };
    for (const TCase& c : cases) {
        const THeldAsideComments held = HoldNextDrawLineAside(c.Comments);
        EXPECT_EQ(held.Lines, c.Shown) << c.Comments.join(u'|').toStdString();
        EXPECT_EQ(held.NextDrawLine, QString::fromLatin1(c.Held)) << c.Comments.join(u'|').toStdString();
    }
}

// Each edit takes the next-draw line out and lets the audit lines put it back at the end, so the
// "Edited by:" lines gather in order of time before it.
TEST(HeldAsideNextDraw, ASecondEditKeepsTheNextDrawLineLast) {
    const QStringList first = Lines({"Dose held", "Next draw: 1/2/2027"});
    THeldAsideComments held = HoldNextDrawLineAside(first);
    QStringList saved =
        held.Lines + EntryEditAuditLines({false, false, QStringLiteral("DOC"), QStringLiteral("12/20/2026"),
                                          QStringLiteral("12/20/2026 10:00"), held.NextDrawLine});
    held = HoldNextDrawLineAside(saved);
    saved =
        held.Lines + EntryEditAuditLines({false, false, QStringLiteral("DOC"), QStringLiteral("12/21/2026"),
                                          QStringLiteral("12/21/2026 9:00"), held.NextDrawLine});
    EXPECT_EQ(saved, Lines({"Dose held", "Edited by: DOC - 12/20/2026 10:00",
                            "Edited by: DOC - 12/21/2026 9:00", "Next draw: 1/2/2027"}));
}

// With nothing held, the audit adds its one line and no blank line after it, so one comment line
// becomes two.
TEST(HeldAsideNextDraw, ACommentWithoutANextDrawLineIsSavedAsWritten) {
    const QStringList comments = Lines({"INR in goal. No change to dosing."});
    const THeldAsideComments held = HoldNextDrawLineAside(comments);
    const QStringList saved =
        held.Lines + EntryEditAuditLines({false, false, QStringLiteral("DOC"), QStringLiteral("12/20/2026"),
                                          QStringLiteral("12/20/2026 10:00"), held.NextDrawLine});
    EXPECT_EQ(saved, Lines({"INR in goal. No change to dosing.", "Edited by: DOC - 12/20/2026 10:00"}));
}

// The decimal separator is the locale's own: "2,5" passes in German and fails in US English, and
// "2.5" the other way round. Empty text passes, a digit must come before the separator, and two
// decimals pass where three do not.
TEST(EditedInr, TakesWhatTheOutsideLabInrFieldTakes) {
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    struct TCase {
        const char* Text;
        // A reference, so us and de must be declared before the table and outlive it.
        const QLocale& Locale;
        bool Accepted;
    } cases[] = {
        {"", us, true},         {"2.5", us, true},    {"2", us, true},        {"2.", us, true},
        {".5", us, false},      {"10.25", us, true},  {"x2.5 ok", us, false}, {"2,5", us, false},
        {"2.555", us, false},   {"2.5.1", us, false}, {">10", us, false},     {"-1", us, false},
        {"1234567", us, false}, {"2 5", us, false},   {"2,5", de, true},      {"2.5", de, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(EditedInrAcceptable(QString::fromLatin1(c.Text), c.Locale), c.Accepted)
            << c.Text << " in " << c.Locale.name().toStdString();
}

// Deleting the entry leaves out both the "Edited by:" line and the next-draw line, although one is
// passed in. Deleting only the complication keeps them after its own line. Deletion lines carry
// the day, edit lines the day and time.
TEST(AuditLines, ComplicationLineThenDeletionLine) {
    const QString doc = QStringLiteral("DOC"), day = QStringLiteral("12/20/2026"),
                  now = QStringLiteral("12/20/2026 10:00");
    const QString next = QStringLiteral("Next draw: 1/2/2027");
    EXPECT_EQ(
        EntryEditAuditLines({true, true, doc, day, now, next}),
        Lines({"Complication entry deleted by: DOC on 12/20/2026", "Entry deleted by: DOC on 12/20/2026"}));
    EXPECT_EQ(EntryEditAuditLines({true, false, doc, day, now, next}),
              Lines({"Complication entry deleted by: DOC on 12/20/2026", "Edited by: DOC - 12/20/2026 10:00",
                     "Next draw: 1/2/2027"}));
    EXPECT_EQ(EntryEditAuditLines({false, false, doc, day, now, QString()}),
              Lines({"Edited by: DOC - 12/20/2026 10:00"}));
    // A deleted complication is sent as "0", an untouched one as empty text.
    EXPECT_EQ(EntryLogComplicationFlag(true), QStringLiteral("0"));
    EXPECT_EQ(EntryLogComplicationFlag(false), QString());
}

// Subscripts 0 to 6 carry the single values, 7 the number of comment lines, and 8 onwards one
// comment line each: 7 + 1 + 2 makes ten items here. The tab in "a\tb" arrives as seven spaces,
// which puts b at column 8 counted from 0.
TEST(EntryLog, SubscriptsInOrderWithOneLinePerComment) {
    const TEntryEditValues values{
        QStringLiteral("7"),     QStringLiteral("42"), QStringLiteral("12/1/2026"), QStringLiteral("2.5"),
        QStringLiteral("PHONE"), QStringLiteral("35"), QStringLiteral("1001"),      Lines({"a\tb", "c"})};
    const auto items = EntryLogItems(values);
    // Stops the test on a wrong size, since the loop below reads items up to index 9.
    ASSERT_EQ(items.size(), 10);
    const char* expected[][2] = {{"0", "7"},         {"1", "42"}, {"2", "12/1/2026"}, {"3", "2.5"},
                                 {"4", "PHONE"},     {"5", "35"}, {"6", "1001"},      {"7", "2"},
                                 {"8", "a       b"}, {"9", "c"}};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(items.at(i).first, QString::fromLatin1(expected[i][0]));
        EXPECT_EQ(items.at(i).second, QString::fromLatin1(expected[i][1]));
    }
    TEntryEditValues deleted = values;
    // Without comments the count is still sent, as "0" at subscript 7, and is then the last of
    // eight items.
    deleted.CommentLines.clear();
    EXPECT_EQ(EntryLogItems(deleted).size(), 8);
    EXPECT_EQ(EntryLogItems(deleted).last().second, QStringLiteral("0"));
}

} // namespace
