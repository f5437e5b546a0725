#pragma once
// Every control that can take the focus carries a name a screen reader reads out.
// A control's own name stays; one without gets, in this order, the text of the label that
// names it (the label's buddy, else the label just left of it or just above it), its hint, its
// own caption or text (a tab page: its tab's title), or what it shows of itself (the hint text of
// an empty edit box, the first line of a read-only text; a viewport speaks for its control).
// A button or group named by its own caption is read from the caption as it stands; the other
// names this layer gives are worked out again each time their page or window is shown, so a
// changed label is read as it is now.
#include <QList>
#include <QString>

class QObject;
class QWidget;

// The name the control would get (empty when nothing names it).
QString AccessibleNameFor(const QWidget* control);
// Names every focusable control below `root` (root included) that has no name set on purpose.
void AssignAccessibleNames(QWidget* root);
// The focusable controls below `root` whose accessible interface reports no name.
QList<QWidget*> UnnamedFocusableControls(QWidget* root);

// From now on names are given to each window and each page of a tab or stack when it is
// first shown (an application-wide event filter); with a screen reader active, disabled
// controls of those windows get their placeholders too. Calling it again only changes whether
// placeholders are made.
void InstallAccessibilityLayer(QObject* application, bool screenReaderActive);
