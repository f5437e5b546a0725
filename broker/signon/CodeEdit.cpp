#include "CodeEdit.h"

#include <QValidator>

using namespace Qt::StringLiterals;

namespace signon {

namespace {
// Upper-cases what is typed or pasted, keeping the caret where it was.
class TCapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        input = input.toUpper();
        return Acceptable;
    }
};
} // namespace

QLineEdit* MakeCodeEdit(QWidget* parent, const QString& objectName, const QString& accessibleName,
                        bool capitals) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setAccessibleName(accessibleName);
    edit->setEchoMode(QLineEdit::Password);
    // The platform's bullet would do as well, but the window is known for its stars.
    edit->setStyleSheet(u"lineedit-password-character: 42;"_s);
    edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (capitals)
        edit->setValidator(new TCapitalsValidator(edit));
    return edit;
}

} // namespace signon
