#pragma once
// The values a user can type into the controls under a widget, read and put back by control
// name: edit fields, text boxes, check boxes and radio buttons, date and time fields, combo
// boxes. Read-only fields, masked fields (the signature code) and the inner parts of composite
// controls are left out; so are controls under an excluded name (the note editor, whose note
// lives on the server).
#include "app/logic/completion/VisitRecovery.h"

#include <QStringList>

class QWidget;

namespace app {

completion::TTypedValues ReadTypedValues(const QWidget* root, const QStringList& excluded = {});
// Puts each value into the control of its name under `root` (unknown names are skipped), as
// typing would: the controls' own change handlers run.
void RestoreTypedValues(QWidget* root, const completion::TTypedValues& values);

} // namespace app
