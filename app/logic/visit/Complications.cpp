/*
 * Tracks complications in two separate forms. ComplicationClick adjusts a running decimal code by
 * one step per click and says whether the comment switch should follow, while ComplicationsText
 * builds the caret-closed text from the state of all the boxes. The code is never worked out from
 * the selection, so the caller must pass in the last code and keep the returned one, once for each
 * real change of a box.
 */
#include "app/logic/visit/Complications.h"

#include "base/TextConvert.h"

namespace visit {

QString ComplicationCaption(TComplicationBox box) {
    switch (box) {
    case TComplicationBox::Death:
        return QStringLiteral("Death");
    case TComplicationBox::CriticalArea:
        return QStringLiteral("Bleed into critical area or organ");
    case TComplicationBox::Hospitalization:
        return QStringLiteral("Resulting in hospitalization");
    case TComplicationBox::HemoglobinDrop:
        return QStringLiteral("Drop in hemoglobin of 2gm/dl or more");
    case TComplicationBox::Transfusion:
        return QStringLiteral("Requiring transfusion of 2 or more units");
    case TComplicationBox::OtherBleeding:
        return QStringLiteral("Other (add comment)");
    case TComplicationBox::MinorBleeding:
        return QStringLiteral("Minor Bleed");
    case TComplicationBox::Thrombotic:
        return QStringLiteral("Thrombotic event: EXPLAIN");
    }
    return {};
}

TComplicationClick ComplicationClick(int code, TComplicationBox box, bool checked, bool commentEmpty) {
    // Starts from an unchanged code and no request about the comment switch, which is what
    // unchecking a box at code 0 returns.
    TComplicationClick click{code, std::nullopt};
    if (box == TComplicationBox::Thrombotic) {
        if (checked) {
            // With two major boxes and minor bleeding checked, 12 becomes 112; unchecking takes it
            // back to 12.
            click.Code += 100;
            click.CommentChecked = true;
        } else if (code >= 1) {
            click.Code -= 100;
            // The switch is left alone while the memo holds text, so unchecking the box does not
            // switch off a comment already written.
            if (commentEmpty)
                click.CommentChecked = false;
        }
        return click;
    }
    // Major boxes share the units digit and minor bleeding has the tens: unchecking minor bleeding
    // at 11 leaves 1.
    const int step = box == TComplicationBox::MinorBleeding ? 10 : 1;
    if (checked) {
        click.Code += step;
        if (box == TComplicationBox::OtherBleeding)
            click.CommentChecked = true;
    } else if (code > 0) {
        click.Code -= step;
        if (box == TComplicationBox::OtherBleeding && commentEmpty)
            click.CommentChecked = false;
    }
    return click;
}

QString ComplicationsText(const TComplicationSelection& s) {
    QString text;
    // The order of this table is the order of the entries in the text.
    const std::pair<bool, TComplicationBox> major[] = {
        {s.Death, TComplicationBox::Death},
        {s.CriticalArea, TComplicationBox::CriticalArea},
        {s.Hospitalization, TComplicationBox::Hospitalization},
        {s.HemoglobinDrop, TComplicationBox::HemoglobinDrop},
        {s.Transfusion, TComplicationBox::Transfusion},
    };
    for (const auto& [checked, box] : major)
        if (checked)
            text += QStringLiteral("MB:") + ComplicationCaption(box) + QLatin1Char('^');
    if (s.MinorBleeding)
        text += QStringLiteral("Minor Bleed^");
    // Shorter than the box's caption, which also carries the prompt "EXPLAIN".
    if (s.Thrombotic)
        text += QStringLiteral("Thrombotic event^");
    // Lines left in the memo are ignored while the comment switch is off. The closing caret is
    // required, since the note's ComplicationsBlock drops text after the last one.
    if (s.Comment)
        for (const QString& line : s.CommentLines)
            text += QStringLiteral("C:") + CleanDisplayText(line, 8) + QLatin1Char('^');
    return text;
}

} // namespace visit
