#pragma once
// The OK button every small sign-on window ends with, and the row that places it.
class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

namespace signon {

// A default button named "btnOk" with the given caption.
QPushButton* MakeOkButton(QWidget* parent, const QString& caption);

// A row with the button at its right end, or in its middle whatever the window's width.
QHBoxLayout* MakeButtonRow(QPushButton* button, bool centred);

} // namespace signon
