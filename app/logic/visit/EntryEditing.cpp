/*
 * Takes a stored entry's comments apart for editing and builds what a save writes back. The
 * next-draw line is first taken out of the comments; the audit lines later put it back at the very
 * end, where the next correction will look for it. The log items then number the comment lines
 * they are given, so the audit lines must already be among them to be sent.
 */
#include "app/logic/visit/EntryEditing.h"

#include "app/logic/visit/DayFieldKeys.h"
#include "base/TextConvert.h"

namespace visit {

namespace {

QString FirstWord(const QString& line) {
    const qsizetype blank = line.indexOf(QLatin1Char(' '));
    return blank < 0 ? line : line.left(blank);
}

bool IsNextDrawWord(const QString& word) {
    return word == u"Next" || word == u"Missed";
}

} // namespace

THeldAsideComments HoldNextDrawLineAside(const QStringList& comments) {
    // Starts from a full copy, so every branch that matches nothing returns the comments
    // unchanged.
    THeldAsideComments held{comments, QString()};
    if (comments.isEmpty())
        return held;
    const QString last = comments.last();
    const QString word = FirstWord(last);
    if (IsNextDrawWord(word)) {
        held.NextDrawLine = last;
        held.Lines.removeLast();
    } else if (word == u"Edited") {
        // A lone "Edited" line has no line before it; without this check the index would be -1.
        if (comments.size() >= 2) {
            const QString before = comments.at(comments.size() - 2);
            if (before.startsWith(QStringLiteral("Next")) || before.startsWith(QStringLiteral("Missed"))) {
                held.NextDrawLine = before;
                // Nothing has been removed from the copy yet, so the index taken from the original
                // list still fits.
                held.Lines.removeAt(comments.size() - 2);
            }
        }
    } else if (comments.size() == 1 && last == u"none") {
        held.Lines.clear();
    }
    return held;
}

bool EditedInrAcceptable(const QString& text, const QLocale& locale) {
    if (text.size() > kEditedInrMaxLength)
        return false;
    // As typed into the outside lab's field, one character after the other.
    TFieldEdit edit;
    // Each character is judged against the text accepted before it, with the cursor at the end.
    // With "." as the decimal point, "2.555" fails at its last 5, the third fraction digit. Empty
    // text skips the loop and is accepted.
    for (const QChar c : text) {
        edit.SelectionStart = int(edit.Text.size());
        if (!LabValueAccepts(edit, c, kInrFractionDigits, locale))
            return false;
        edit.Text.append(c);
    }
    return true;
}

QStringList EntryEditAuditLines(const TEntryEditSave& save) {
    QStringList lines;
    if (save.RemoveComplications)
        lines << QStringLiteral("Complication entry deleted by: ") + save.UserCommentName +
                     QStringLiteral(" on ") + save.TodayShortDate;
    // Deletion and editing exclude each other, and a deleted entry does not get its next-draw line
    // back. The complication line above is independent and can precede either.
    if (save.DeleteEntry) {
        lines << QStringLiteral("Entry deleted by: ") + save.UserCommentName + QStringLiteral(" on ") +
                     save.TodayShortDate;
    } else {
        lines << QStringLiteral("Edited by: ") + save.UserCommentName + QStringLiteral(" - ") + save.NowText;
        if (!save.NextDrawLine.isEmpty())
            lines << save.NextDrawLine;
    }
    return lines;
}

QList<QPair<QString, QString>> EntryLogItems(const TEntryEditValues& v) {
    QList<QPair<QString, QString>> items{
        {QStringLiteral("0"), v.PatientId},    {QStringLiteral("1"), v.EntryId},
        {QStringLiteral("2"), v.DateText},     {QStringLiteral("3"), v.Inr},
        {QStringLiteral("4"), v.Notification}, {QStringLiteral("5"), v.WeeklyDose},
        {QStringLiteral("6"), v.UserId},       {QStringLiteral("7"), QString::number(v.CommentLines.size())},
    };
    // Subscript 7 holds the number of lines that follow: two comments give "7" = "2" and the texts
    // under "8" and "9".
    for (qsizetype i = 0; i < v.CommentLines.size(); ++i)
        items.append({QString::number(8 + i), CleanDisplayText(v.CommentLines.at(i), 8)});
    return items;
}

QString EntryLogComplicationFlag(bool removeComplications) {
    return removeComplications ? QStringLiteral("0") : QString();
}

} // namespace visit
