#pragma once
// A code box: shows "*" for every character and, where asked, turns letters to capitals.
#include <QLineEdit>

namespace signon {

// A line edit for a secret code; nothing typed into it is ever echoed.
QLineEdit* MakeCodeEdit(QWidget* parent, const QString& objectName, const QString& accessibleName,
                        bool capitals);

} // namespace signon
