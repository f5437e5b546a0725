/*
 * Takes a snapshot of what the user can enter in a widget tree, as pairs of object name and text,
 * and writes such a snapshot back. ReadTypedValues filters the widgets through Reachable and
 * converts them with ValueOf; RestoreTypedValues finds them by name and hands them to Restore.
 * ValueOf and Restore must agree on the text form for each control type. Object names are the only
 * link between the two directions, so renaming a control orphans its saved value.
 */
#include "app/visit/TypedValues.h"

#include "foundation/controls/KDComboBox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHash>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSpinBox>
#include <QTextEdit>

namespace app {

namespace {

// Inner parts of a composite control (the edit of a combo or a date field) and controls under an
// excluded name are not read on their own.
bool Reachable(const QWidget* widget, const QWidget* root, const QStringList& excluded) {
    // The walk starts at the parent and stops before root, so root's own name is not tested. An
    // excluded name on a group box therefore removes everything inside it.
    for (const QWidget* w = widget->parentWidget(); w && w != root; w = w->parentWidget()) {
        if (qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const TKDComboBox*>(w) || excluded.contains(w->objectName()))
            return false;
    }
    return !excluded.contains(widget->objectName());
}

// No value means the control is left out of the snapshot, which differs from an empty text, a
// value that gets restored.
std::optional<QString> ValueOf(const QWidget* widget) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        // Password-style fields are left out along with read-only ones, so their text does not
        // enter the snapshot.
        if (edit->isReadOnly() || edit->echoMode() != QLineEdit::Normal)
            return std::nullopt;
        return edit->text();
    }
    if (const auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return memo->isReadOnly() ? std::nullopt : std::optional<QString>(memo->toPlainText());
    if (const auto* memo = qobject_cast<const QTextEdit*>(widget))
        return memo->isReadOnly() ? std::nullopt : std::optional<QString>(memo->toPlainText());
    // Check boxes and radio buttons become 1 or 0; an ordinary push button has no state to keep.
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->isCheckable()
                   ? std::optional<QString>(button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"))
                   : std::nullopt;
    if (const auto* date = qobject_cast<const QDateTimeEdit*>(widget))
        return date->isReadOnly() ? std::nullopt
                                  : std::optional<QString>(date->dateTime().toString(Qt::ISODate));
    if (const auto* spin = qobject_cast<const QSpinBox*>(widget))
        return spin->isReadOnly() ? std::nullopt : std::optional<QString>(QString::number(spin->value()));
    if (const auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->currentText();
    return std::nullopt;
}

void Restore(QWidget* widget, const QString& value) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Equal text is left alone, because setting it again would move the cursor and discard the
        // undo history.
        if (edit->text() != value)
            edit->setText(value);
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        if (memo->toPlainText() != value)
            memo->setPlainText(value);
    } else if (auto* memo = qobject_cast<QTextEdit*>(widget)) {
        if (memo->toPlainText() != value)
            memo->setPlainText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // Any text other than 1 counts as unchecked.
        const bool checked = value == u"1";
        if (button->isChecked() == checked)
            return;
        // A radio button of a group is unchecked by checking another; one unchecked alone needs
        // its group's rule lifted for the moment.
        const bool exclusive = button->autoExclusive();
        if (!checked && exclusive)
            button->setAutoExclusive(false);
        // Qt refuses to uncheck the checked button of an auto-exclusive set, hence the lifted
        // rule; the next line puts the button's own setting back.
        button->setChecked(checked);
        button->setAutoExclusive(exclusive);
    } else if (auto* date = qobject_cast<QDateTimeEdit*>(widget)) {
        const QDateTime when = QDateTime::fromString(value, Qt::ISODate);
        // A text that does not parse leaves the field as it is.
        if (when.isValid() && date->dateTime() != when)
            date->setDateTime(when);
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        bool ok = false;
        const int number = value.toInt(&ok);
        // The spin box clamps to its range: 15 in a box limited to 10 becomes 10. Text that is not
        // a whole number changes nothing.
        if (ok)
            spin->setValue(number);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // A fixed list accepts only a text it still contains; otherwise the current choice stays.
        if (combo->isEditable())
            combo->setCurrentText(value);
        else if (const int index = combo->findText(value); index >= 0)
            combo->setCurrentIndex(index);
    }
}

} // namespace

completion::TTypedValues ReadTypedValues(const QWidget* root, const QStringList& excluded) {
    completion::TTypedValues values;
    QSet<QString> seen;
    QSet<QString> repeated;
    const QList<QWidget*> widgets = root->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        // Names starting with qt_ belong to helper widgets that Qt creates inside its own
        // controls.
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(u"qt_") || !Reachable(widget, root, excluded))
            continue;
        const std::optional<QString> value = ValueOf(widget);
        if (!value)
            continue;
        // Only controls that yielded a value count, so a label sharing a field's name does not
        // make it ambiguous. The first entry is already stored by then, so removal waits until
        // after the loop: A, B, A leaves only B.
        if (seen.contains(name))
            repeated.insert(name);
        seen.insert(name);
        values << qMakePair(name, *value);
    }
    // A name two controls share cannot say which one a value belongs to.
    values.removeIf([&repeated](const auto& entry) { return repeated.contains(entry.first); });
    return values;
}

void RestoreTypedValues(QWidget* root, const completion::TTypedValues& values) {
    QHash<QString, QWidget*> byName;
    for (QWidget* widget : root->findChildren<QWidget*>())
        if (!widget->objectName().isEmpty())
            byName.insert(widget->objectName(), widget);
    // Entries are applied in snapshot order with signals active, so a handler may change other
    // fields on the way and later entries overwrite that. Names without a widget are skipped.
    for (const auto& [name, value] : values)
        if (QWidget* widget = byName.value(name))
            Restore(widget, value);
}

} // namespace app
