/*
 * Builds the input controls the pages are made of, marks the ones an enrolment needs, and converts
 * dates between the server's form and the displayed one. Each builder creates its widget under the
 * given parent, which then owns and deletes it, and passes it through Named so that it can be
 * found by object name. The date functions hand over to base/DateTexts.h and keep no state.
 */
#include "app/pages/PageKit.h"

#include "base/DateTexts.h"
#include "foundation/controls/KDComboBox.h"

#include <QLocale>

namespace app {

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = Named(new QLabel(text, parent), name);
    label->setAccessibleName(text);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
    auto* button = Named(new QPushButton(caption, parent), name);
    // Enter presses the focused button, as Space does (outside dialogs Qt leaves that off).
    button->setAutoDefault(true);
    // remove() edits the string in place, so it works on a copy and the button keeps its access
    // key: "&Save/Exit" is spoken as "Save/Exit".
    QString spoken = caption;
    button->setAccessibleName(spoken.remove(u'&'));
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& name, const QString& caption) {
    auto* box = Named(new QCheckBox(caption, parent), name);
    QString spoken = caption;
    box->setAccessibleName(spoken.remove(u'&'));
    return box;
}

QRadioButton* MakeRadio(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = Named(new QRadioButton(caption, parent), name);
    QString spoken = caption;
    button->setAccessibleName(spoken.remove(u'&'));
    return button;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& name, const QString& accessibleName, int maxLength) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setAccessibleName(accessibleName);
    // With zero, the default, the field keeps QLineEdit's own limit of 32767 characters.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* memo = Named(new QPlainTextEdit(parent), name);
    memo->setAccessibleName(accessibleName);
    // Tab moves on to the next control instead of being typed into the text.
    memo->setTabChangesFocus(true);
    return memo;
}

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title) {
    auto* group = Named(new QGroupBox(title, parent), name);
    group->setAccessibleName(title);
    return group;
}

QDateEdit* MakeDatePicker(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* picker = Named(new QDateEdit(parent), name);
    picker->setAccessibleName(accessibleName);
    picker->setCalendarPopup(true);
    // The workstation's short date, with a four-digit year.
    picker->setDisplayFormat(DisplayDateFormat());
    picker->setMinimumDate(QDate(1900, 1, 1));
    return picker;
}

QTimeEdit* MakeTimePicker(QWidget* parent, const QString& name, const QString& accessibleName) {
    auto* picker = Named(new QTimeEdit(parent), name);
    picker->setAccessibleName(accessibleName);
    picker->setDisplayFormat(QStringLiteral("h:mm AP"));
    return picker;
}

// Either argument may be null: the casts then fail and that half is skipped. A second call changes
// nothing more, because a caption that already starts with "*" is left alone: "Duration:" becomes
// "* Duration:" once.
void MarkRequired(QWidget* field, QWidget* caption) {
    if (auto* coded = qobject_cast<TKDComboBox*>(field))
        coded->SetColor(Qt::yellow);
    else if (field)
        field->setStyleSheet(QStringLiteral("background-color: yellow;"));
    // The captions are right-aligned to their fields, so the prefix grows them leftwards.
    auto prefix = [](QString text) { return text.startsWith(u'*') ? text : QStringLiteral("* ") + text; };
    if (auto* label = qobject_cast<QLabel*>(caption))
        label->setText(prefix(label->text()));
    else if (auto* box = qobject_cast<QGroupBox*>(caption))
        box->setTitle(prefix(box->title()));
    else if (auto* radio = qobject_cast<QRadioButton*>(caption))
        radio->setText(prefix(radio->text()));
}

// Each direct child gets its own enabled state, so a child switched off for a reason of its own is
// switched on again by a call with true. Deeper descendants follow their parents unless they were
// disabled themselves. Children enabled while the container is still off take effect with the last
// line.
void EnableChildControls(QWidget* container, bool enabled) {
    if (!container)
        return;
    const QList<QWidget*> children = container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (auto it = children.crbegin(); it != children.crend(); ++it)
        (*it)->setEnabled(enabled);
    container->setEnabled(enabled);
}

QString ShortDateText(const QDate& date) {
    return ServerDateText(date);
}

QString FourDigitYearDate(const QString& text) {
    const QDate date = ReadServerDate(text);
    return date.isValid() ? DisplayDateText(date) : text;
}

QDate ShortDateValue(const QString& text) {
    return ReadServerDate(text);
}

} // namespace app
