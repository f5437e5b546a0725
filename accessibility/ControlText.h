#pragma once
// What the accessibility layer reads of a control: its text as it is spoken, and whether the
// control is a part of a composite one that takes the focus on the composite's behalf.
#include <QString>

class QWidget;

namespace accessibility {

// The text without accelerator marks ("&&" stays one "&"), with its white space simplified.
QString WithoutAccelerators(QString text);

// The edit box of a date picker or of a combo box: named and disabled with its owner.
bool IsInnerPart(const QWidget* control);

} // namespace accessibility
