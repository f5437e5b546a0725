#pragma once
// Small builders the pages share: every control gets its object name (the name tests and
// the accessibility layer find it by) and, for captions, its accessible name.
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>

namespace app {

template <typename T> T* Named(T* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text = {});
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QString& hint = {});
QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& caption);
QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& caption);
QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& accessibleName, int maxLength = 0);
QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name, const QString& accessibleName);
QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title);
// A date picker showing the workstation's short date, with a drop-down calendar.
QDateEdit* MakeDatePicker(QWidget* parent, const QString& name, const QString& accessibleName);
QTimeEdit* MakeTimePicker(QWidget* parent, const QString& name, const QString& accessibleName);

// A field the enrolment of a new patient needs: yellow, and its caption (a label, group
// box or radio button) begins with "* ".
void MarkRequired(QWidget* field, QWidget* caption);
// Enables or disables every direct child of the container, last child first, then the container.
void EnableChildControls(QWidget* container, bool enabled);

// The date as the server writes and reads it ("12/20/2019", month/day/year on every
// workstation): for what is sent. What the user sees is DisplayDateText (base/DateTexts.h).
QString ShortDateText(const QDate& date);
// A date the server wrote (two or four year digits) back to a date; invalid when not one.
QDate ShortDateValue(const QString& text);
// A date the server sent (a time after it dropped), as the window shows it: the workstation's
// short form with four year digits; a text that is no date stays as it is.
QString FourDigitYearDate(const QString& text);

} // namespace app
