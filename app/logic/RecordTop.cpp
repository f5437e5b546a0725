/*
 * Converts the record top between the server's "^" lines and plain values, in both directions.
 * ReadRecordTop takes a reply apart into a RecordTopLoad, while AddTopItems builds the list to
 * send, using RecordTopLine for the piece line and RecordTextItem for the texts that may be kept,
 * cleared or replaced. Pieces are known only by their position, so reading and writing both depend
 * on the exact numbering.
 */
#include "app/logic/RecordTop.h"

#include "app/logic/PieceText.h"
#include "base/TextConvert.h"

namespace app {

QTime TimeOfDateTimeText(const QString& text) {
    // Takes what follows the "@"; only a text without one is split at its first blank instead.
    QString time = text.section(u'@', 1);
    if (time.isEmpty())
        time = text.section(u' ', 1);
    time = time.trimmed();
    // A format has to fit the whole text, so "14:30" is read by the first one, while "2:30 PM"
    // fails there and is read by an AM/PM one.
    for (const QString& format :
         {QStringLiteral("H:mm"), QStringLiteral("h:mm AP"), QStringLiteral("h:mm ap"),
          QStringLiteral("H:mm:ss"), QStringLiteral("h:mm:ss AP")}) {
        const QTime value = QTime::fromString(time, format);
        if (value.isValid())
            return value;
    }
    return {};
}

QStringList TextLinesOfPiece(const QString& line) {
    QStringList lines;
    // Starts at 2 because piece 1 isn't part of the text. The loop relies on Pc giving empty text
    // past the last piece to come to an end.
    for (int n = 2;; ++n) {
        const QString piece = Pc(line, n);
        if (piece.isEmpty())
            break;
        lines << piece;
    }
    return lines;
}

QString JoinLinesForPiece(const QString& text) {
    QString joined = text;
    joined.replace(QStringLiteral("\r\n"), QStringLiteral("^"));
    // Text made of line breaks alone ends up empty here, which RecordTextItem then treats as
    // cleared.
    while (joined.endsWith(u'^'))
        joined.chop(1);
    return CleanDisplayText(joined, 8);
}

// The names come out in weekday order whatever the order of the digits: "31" gives "Mon Wed".
QString NoDrawTextFor(const QString& digits) {
    QString text;
    if (digits.contains(u'1'))
        text += QStringLiteral("Mon");
    if (digits.contains(u'2'))
        text += QStringLiteral(" Tues");
    if (digits.contains(u'3'))
        text += QStringLiteral(" Wed");
    if (digits.contains(u'4'))
        text += QStringLiteral(" Thur");
    if (digits.contains(u'5'))
        text += QStringLiteral(" Fri");
    return text;
}

RecordTopLoad ReadRecordTop(const QStringList& reply) {
    RecordTopLoad top;
    // LineAt counts from 0, so index 5 is the reply's sixth line.
    const QString line6 = LineAt(reply, 5);
    top.BridgingEligible = Pc(line6, 1) == u"1";
    top.BridgingComments = TextLinesOfPiece(line6);

    top.ReminderLines = TextLinesOfPiece(LineAt(reply, 4));
    for (const QString& line : top.ReminderLines)
        top.ReminderJoined += u' ' + line;

    const QString line4 = LineAt(reply, 3);
    top.Goal = Pc(line4, 2);
    // Piece 3 holds both halves of the indication, as name=code.
    top.IndicationName = Pc(Pc(line4, 3), 1, u'=');
    top.IndicationCode = Pc(Pc(line4, 3), 2, u'=');
    top.NextDraw = Pc(line4, 4);
    top.StartDate = Pc(line4, 5);
    top.StopDate = Pc(line4, 6);
    top.Duration = Pc(line4, 7);
    top.SignedAgreement = Pc(line4, 8);
    top.OrientationDate = Pc(line4, 9);
    top.Complexity = Pc(line4, 10);
    top.MessagePermission = Pc(line4, 11);
    top.MorningMeds = Pc(line4, 12);
    top.RecordStatus = Pc(line4, 13);
    top.FeeBasis = Pc(line4, 14);
    top.FeeBasisExpires = Pc(line4, 15);
    top.StandingOrderExpires = Pc(line4, 17);
    top.ReminderDate = Pc(line4, 18);
    const QString lock = Pc(line4, 19);
    if (Pc(lock, 1, u'|') == u"1") {
        top.LockedByOther = true;
        top.LockHolder = Pc(lock, 2, u'|');
        return top;
    }
    top.NoDrawDays = Pc(line4, 21);

    top.People = TextLinesOfPiece(LineAt(reply, 2));
    top.Risks = TextLinesOfPiece(LineAt(reply, 1));
    top.SpecialInstructions = TextLinesOfPiece(LineAt(reply, 0));
    return top;
}

QString DrawTimeTextFrom(const QString& timeText) {
    const QString clock = Pc(timeText, 1, u' ');
    const QString marker = Pc(timeText, 2, u' ');
    QString text = Pc(clock, 1, u':') + u':' + Pc(clock, 2, u':');
    if (!marker.isEmpty())
        text += u' ' + marker;
    return text;
}

QString NextDrawTextFor(const AddTopInput& in) {
    if (in.Discharged)
        return {};
    QString text = in.NextDrawDate;
    if (!in.DrawTime.isEmpty())
        text += u'@' + in.DrawTime;
    return text;
}

QString RecordTopLine(const AddTopInput& in) {
    // AddTopItems repeats this condition for item 5. Keep the two alike, so that the reminder's
    // date and its text are sent or left out together.
    const bool reminder = in.ReminderSet && !in.ReminderText.isEmpty();
    // The order is the format: a value's place in this list is its piece number. The empty strings
    // hold places 15 and 17, and dropping one would shift every later piece. A discharged patient
    // is sent complexity 2 whatever level was chosen.
    const QStringList pieces = {
        in.PatientId,
        in.Goal,
        in.Indication + u'=' + in.DiagnosisCode,
        NextDrawTextFor(in),
        in.StartDate,
        in.StopDate,
        in.Duration,
        in.SignedAgreement ? QStringLiteral("Y") : QStringLiteral("N"),
        in.OrientationDate,
        QString::number(in.Discharged ? 2 : in.ComplexityLevel),
        in.MessagePermission,
        in.MorningMeds,
        in.RecordStatus,
        QString::number(in.FeeBasisKind),
        QString(),
        in.UserId,
        QString(),
        reminder ? in.ReminderDate : QString(),
        QStringLiteral("0"),
        in.NextDayCallback ? QStringLiteral("1") : QStringLiteral("0"),
    };
    return pieces.join(u'^');
}

QString RecordTextItem(const QString& text, bool changed) {
    // Must come before the joining, since an unchanged text has to go out empty even when the
    // field holds something.
    if (!changed)
        return QString();
    const QString joined = JoinLinesForPiece(text);
    return joined.isEmpty() ? kClearedRecordText : joined;
}

QList<QPair<QString, QString>> AddTopItems(const AddTopInput& in) {
    const bool reminder = in.ReminderSet && !in.ReminderText.isEmpty();
    // Withdrawn permission clears the people on file even if their text wasn't edited. The clinic
    // goes out as the part before ";", so "12;NORTH" is sent as "12".
    return {
        {QStringLiteral("0"), in.PatientId},
        {QStringLiteral("1"), RecordTopLine(in)},
        {QStringLiteral("2"), RecordTextItem(in.SpecialInstructions, in.SpecialInstructionsChanged)},
        {QStringLiteral("3"), RecordTextItem(in.Risks, in.RisksChanged)},
        {QStringLiteral("4"),
         in.PeoplePermission ? RecordTextItem(in.People, in.PeopleChanged) : kClearedRecordText},
        {QStringLiteral("5"), reminder ? JoinLinesForPiece(in.ReminderText) : QString()},
        {QStringLiteral("6"), in.BridgingEligible ? QStringLiteral("1") : QStringLiteral("0")},
        {QStringLiteral("7"), JoinLinesForPiece(in.BridgingComments)},
        {QStringLiteral("8"), Pc(in.ClinicId, 1, u';')},
    };
}

} // namespace app
