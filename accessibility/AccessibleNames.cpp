#include "accessibility/AccessibleNames.h"

#include "accessibility/DisabledPlaceholders.h"

#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/controls/KDListBox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QTextEdit>

namespace {

// A label's text as it is read: without markup, accelerator marks and a closing colon.
QString LabelText(const QLabel* label) {
    QString text = label->text();
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    text = text.simplified();
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

QString StrippedText(QString text) {
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text.simplified();
}

// Parts of composite controls take the focus on their owner's behalf and are named with it.
bool IsInnerPart(const QWidget* control) {
    for (const QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
            qobject_cast<const TKDComboBox*>(w))
            return true;
    }
    return false;
}

bool TakesKeyboardFocus(const QWidget* control) {
    return (control->focusPolicy() & Qt::TabFocus) && !control->focusProxy() && !IsInnerPart(control);
}

const QLabel* BuddyLabel(const QWidget* control) {
    const QWidget* window = control->window();
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->buddy() == control && !LabelText(label).isEmpty())
            return label;
    }
    return nullptr;
}

// The label a reader of the window takes for the control's caption: the nearest one ending just
// left of it on the same line, else the nearest one just above it.
const QLabel* NearbyLabel(const QWidget* control) {
    const QWidget* window = control->window();
    const QWidget* scope = control->parentWidget();
    if (!scope)
        return nullptr;
    if (scope->parentWidget() && !scope->isWindow())
        scope = scope->parentWidget();
    const QRect box(control->mapTo(window, QPoint(0, 0)), control->size());
    const QLabel* best = nullptr;
    int bestDistance = 0;
    for (const QLabel* label : scope->findChildren<QLabel*>()) {
        if (label->isHidden() || label->buddy() || !label->isVisibleTo(window) || LabelText(label).isEmpty())
            continue;
        // A static text that takes the focus shows a value of its own, not a caption.
        if (qobject_cast<const TStaticTextFocusRect*>(label) || label->focusPolicy() != Qt::NoFocus)
            continue;
        const QRect lbox(label->mapTo(window, QPoint(0, 0)), label->size());
        int distance = -1;
        const bool sameLine = lbox.top() <= box.center().y() && lbox.bottom() >= box.center().y();
        if (sameLine && lbox.right() <= box.left() + 2 && box.left() - lbox.right() <= 160)
            distance = box.left() - lbox.right();
        const bool overColumn = lbox.left() < box.right() && lbox.right() > box.left();
        if (distance < 0 && overColumn && lbox.bottom() <= box.top() + 2 && box.top() - lbox.bottom() <= 24)
            distance = 200 + box.top() - lbox.bottom();
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = label;
            bestDistance = distance;
        }
    }
    return best;
}

QString OwnText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const TCaptionEdit*>(control); edit && !edit->Caption().isEmpty())
        return edit->Caption();
    if (const auto* list = qobject_cast<const TKDListBox*>(control); list && !list->Caption().isEmpty())
        return list->Caption();
    if (const auto* combo = qobject_cast<const TKDComboBox*>(control); combo && !combo->Caption().isEmpty())
        return combo->Caption();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return StrippedText(button->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return StrippedText(group->title());
    if (const auto* tabs = qobject_cast<const QTabBar*>(control)) {
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i)
            names << StrippedText(tabs->tabText(i));
        return names.isEmpty() ? QString() : QStringLiteral("Pages: ") + names.join(QStringLiteral(", "));
    }
    return {};
}

QString FirstLine(const QString& text) {
    const QString line = text.section(u'\n', 0, 0).simplified();
    return line.size() > 80 ? line.left(80).trimmed() : line;
}

// What an unlabelled control shows of itself: an edit box's hint text, the first line of a
// read-only text, the title of the window a scrolled area fills.
QString HintText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->placeholderText().simplified();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control)) {
        if (!plain->placeholderText().isEmpty() || !plain->isReadOnly())
            return plain->placeholderText().simplified();
        return FirstLine(plain->toPlainText());
    }
    if (const auto* rich = qobject_cast<const QTextEdit*>(control)) {
        if (!rich->placeholderText().isEmpty() || !rich->isReadOnly())
            return rich->placeholderText().simplified();
        return FirstLine(rich->toPlainText());
    }
    if (const auto* area = qobject_cast<const QScrollArea*>(control)) {
        if (area->widget() && !area->widget()->accessibleName().isEmpty())
            return area->widget()->accessibleName();
        return area->window()->windowTitle();
    }
    return {};
}

bool IsPageOfStack(const QWidget* widget) {
    return widget->parentWidget() && qobject_cast<const QStackedWidget*>(widget->parentWidget());
}

class TAccessibilityLayer : public QObject {
public:
    TAccessibilityLayer(QObject* parent, bool screenReaderActive)
        : QObject(parent), FScreenReaderActive(screenReaderActive) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() || IsPageOfStack(widget)) {
                AssignAccessibleNames(widget);
                if (FScreenReaderActive)
                    InstallDisabledPlaceholders(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }

public:
    void SetScreenReaderActive(bool active) { FScreenReaderActive = active; }

private:
    bool FScreenReaderActive;
};

QPointer<TAccessibilityLayer> GLayer;

} // namespace

QString AccessibleNameFor(const QWidget* control) {
    if (const QLabel* buddy = BuddyLabel(control))
        return LabelText(buddy);
    // Captions of their own come before a neighbouring label: a button or a check box says what it is.
    const QString own = OwnText(control);
    if (!own.isEmpty())
        return own;
    if (const QLabel* nearby = NearbyLabel(control))
        return LabelText(nearby);
    const QString hint = control->toolTip().simplified();
    if (!hint.isEmpty())
        return Qt::mightBeRichText(hint) ? QTextDocumentFragment::fromHtml(hint).toPlainText().simplified()
                                         : hint;
    return HintText(control);
}

void AssignAccessibleNames(QWidget* root) {
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        if (!TakesKeyboardFocus(control) || !control->accessibleName().isEmpty())
            continue;
        const QString name = AccessibleNameFor(control);
        if (!name.isEmpty())
            control->setAccessibleName(name);
    }
}

QList<QWidget*> UnnamedFocusableControls(QWidget* root) {
    QList<QWidget*> unnamed;
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        if (!TakesKeyboardFocus(control) || !control->isVisibleTo(root->window()) || control->isHidden())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty())
            unnamed << control;
    }
    return unnamed;
}

void InstallAccessibilityLayer(QObject* application, bool screenReaderActive) {
    if (GLayer) {
        GLayer->SetScreenReaderActive(screenReaderActive);
        return;
    }
    if (!application)
        return;
    GLayer = new TAccessibilityLayer(application, screenReaderActive);
    application->installEventFilter(GLayer);
}
