#include "accessibility/AccessibleNames.h"

#include "accessibility/ControlText.h"
#include "accessibility/DisabledPlaceholders.h"

#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/controls/KDListBox.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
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
#include <QVariant>

namespace {

// A label's text as it is read: without markup, accelerator marks and a closing colon.
QString LabelText(const QLabel* label) {
    // Markup goes first, so that the & of an HTML entity is not taken for an accelerator mark.
    // "&Name :" becomes "Name :", loses its colon and is trimmed to "Name".
    QString text = label->text();
    if (Qt::mightBeRichText(text))
        text = QTextDocumentFragment::fromHtml(text).toPlainText();
    text = accessibility::WithoutAccelerators(text);
    while (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

// A screen reader counts every widget that can take the focus, by keyboard or by mouse.
bool TakesKeyboardFocus(const QWidget* control) {
    return control->focusPolicy() != Qt::NoFocus && !accessibility::IsInnerPart(control);
}

// The tab widget page `widget` is, or nullptr.
const QTabWidget* TabWidgetOfPage(const QWidget* widget) {
    // QTabWidget keeps its pages in a QStackedWidget of its own, so the tab widget is the page's
    // grandparent. A stack outside a tab widget ends in nullptr at the last cast.
    const QWidget* stack = widget->parentWidget();
    if (!stack || !qobject_cast<const QStackedWidget*>(stack))
        return nullptr;
    return qobject_cast<const QTabWidget*>(stack->parentWidget());
}

QString FirstLabelText(const QWidget* page);

// Searches the whole window, since a label and its buddy need not share a parent. A buddy without
// readable text is passed over, which lets the later sources name the control.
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
    // A window of its own (a popup list) has no neighbours.
    if (!scope || control->isWindow())
        return nullptr;
    // Starting one level above the parent also finds a label whose container sits beside the
    // control's own. A parent that is itself the window is searched as it is.
    if (scope->parentWidget() && !scope->isWindow())
        scope = scope->parentWidget();
    const QRect box(control->mapTo(window, QPoint(0, 0)), control->size());
    const QLabel* best = nullptr;
    int bestDistance = 0;
    for (const QLabel* label : scope->findChildren<QLabel*>()) {
        // A label with a buddy speaks for that buddy. One in another window is dropped before
        // mapTo, which needs the window as an ancestor. isVisibleTo works while the window is
        // still hidden and drops labels on pages that are not in front.
        if (label->isHidden() || label->buddy() || label->window() != window || !label->isVisibleTo(window) ||
            LabelText(label).isEmpty())
            continue;
        // A static text that takes the focus shows a value of its own, not a caption.
        if (qobject_cast<const TStaticTextFocusRect*>(label) || label->focusPolicy() != Qt::NoFocus)
            continue;
        const QRect lbox(label->mapTo(window, QPoint(0, 0)), label->size());
        int distance = -1;
        // The label's height has to span the middle of the control, so small differences in
        // alignment do not matter.
        const bool sameLine = lbox.top() <= box.center().y() && lbox.bottom() >= box.center().y();
        if (sameLine && lbox.right() <= box.left() + 2 && box.left() - lbox.right() <= 160)
            distance = box.left() - lbox.right();
        const bool overColumn = lbox.left() < box.right() && lbox.right() > box.left();
        // The added 200 ranks a label above behind any label to the left, whose distance is at
        // most 160. One ending 10 pixels to the left scores 10 and one ending 4 pixels above
        // scores 204, so the left one wins.
        if (distance < 0 && overColumn && lbox.bottom() <= box.top() + 2 && box.top() - lbox.bottom() <= 24)
            distance = 200 + box.top() - lbox.bottom();
        if (distance >= 0 && (!best || distance < bestDistance)) {
            best = label;
            bestDistance = distance;
        }
    }
    return best;
}

// An empty custom caption lets the control match a later case, while a button or group box ends
// the search here even when its text is empty.
QString OwnText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const TCaptionEdit*>(control); edit && !edit->Caption().isEmpty())
        return edit->Caption();
    if (const auto* list = qobject_cast<const TKDListBox*>(control); list && !list->Caption().isEmpty())
        return list->Caption();
    if (const auto* combo = qobject_cast<const TKDComboBox*>(control); combo && !combo->Caption().isEmpty())
        return combo->Caption();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return accessibility::WithoutAccelerators(button->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return accessibility::WithoutAccelerators(group->title());
    if (const QTabWidget* tabs = TabWidgetOfPage(control)) {
        const QString title =
            accessibility::WithoutAccelerators(tabs->tabText(tabs->indexOf(const_cast<QWidget*>(control))));
        return title.isEmpty() ? FirstLabelText(control) : title;
    }
    const QTabBar* tabs = qobject_cast<const QTabBar*>(control);
    // A tab widget and a bare tab bar are named alike: visible tabs "&General" and "Details" give
    // "Pages: General, Details".
    if (const auto* tabWidget = qobject_cast<const QTabWidget*>(control))
        tabs = tabWidget->tabBar();
    if (tabs) {
        QStringList names;
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->isTabVisible(i) && !accessibility::WithoutAccelerators(tabs->tabText(i)).isEmpty())
                names << accessibility::WithoutAccelerators(tabs->tabText(i));
        }
        return names.isEmpty() ? QString() : QStringLiteral("Pages: ") + names.join(QStringLiteral(", "));
    }
    return {};
}

QString FirstLine(const QString& text) {
    // A text that begins with a blank line yields an empty name. A longer line is cut to 80
    // characters to keep the spoken name short.
    const QString line = text.section(u'\n', 0, 0).simplified();
    return line.size() > 80 ? line.left(80).trimmed() : line;
}

// What an unlabelled control shows of itself: an edit box's hint text, the first line of a
// read-only text, the title of the window a scrolled area fills.
QString HintText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->placeholderText().simplified();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control)) {
        // An editable text without a placeholder gives an empty hint, because what the user has
        // typed is not a name.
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

// Takes labels in findChildren order and ignores visibility, so it also works for a page that has
// not been shown yet.
QString FirstLabelText(const QWidget* page) {
    for (const QLabel* label : page->findChildren<QLabel*>()) {
        const QString text = LabelText(label);
        if (!text.isEmpty())
            return text;
    }
    return {};
}

// A tab without a title (a page the user never picks) is named by its page.
void NameUntitledTabs(QWidget* root) {
    QList<QTabWidget*> tabWidgets = root->findChildren<QTabWidget*>();
    if (auto* self = qobject_cast<QTabWidget*>(root))
        tabWidgets.prepend(self);
    for (QTabWidget* tabs : tabWidgets) {
        QTabBar* bar = tabs->tabBar();
        for (int i = 0; i < tabs->count(); ++i) {
            // A title or an earlier accessible name wins. A page without readable labels is
            // numbered from one, so index 2 becomes "Page 3".
            if (!accessibility::WithoutAccelerators(tabs->tabText(i)).isEmpty() ||
                !bar->accessibleTabName(i).isEmpty())
                continue;
            const QString name = FirstLabelText(tabs->widget(i));
            bar->setAccessibleTabName(i, name.isEmpty() ? QStringLiteral("Page %1").arg(i + 1) : name);
        }
    }
}

bool IsPageOfStack(const QWidget* widget) {
    return widget->parentWidget() && qobject_cast<const QStackedWidget*>(widget->parentWidget());
}

class TAccessibilityLayer : public QObject {
public:
    TAccessibilityLayer(QObject* parent, bool screenReaderActive)
        : QObject(parent), FScreenReaderActive(screenReaderActive) {}

protected:
    // Runs on every such Show, not just the first. Pages need their own pass because labels on a
    // page out of sight do not count as neighbours while the window is being named. Names come
    // before placeholders, whose texts can use them. The base result lets the event go on to the
    // widget.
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

// Becomes null when the application deletes the layer, its child, so a later install can build a
// new one.
QPointer<TAccessibilityLayer> GLayer;

} // namespace

QString AccessibleNameFor(const QWidget* control) {
    // The viewport of a list, table, chart or scrolled area speaks for the control it belongs to.
    if (const auto* owner = control->parentWidget()
                                ? qobject_cast<const QAbstractScrollArea*>(control->parentWidget())
                                : nullptr;
        owner && owner->viewport() == control) {
        // A name already set on the owner is preferred to working one out. The recursion moves up
        // one parent at a time, so it ends.
        if (!owner->accessibleName().isEmpty())
            return owner->accessibleName();
        return AccessibleNameFor(owner);
    }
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

// The parts a screen reader lists below a control (the edit box and the list of a combo box, the
// viewport of a list or chart) carry the control's name.
void NameInnerParts(QWidget* root) {
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        // Composite controls pass their name to focusable descendants and nested viewports; a
        // plain scroll area passes it just to its own viewport.
        const bool composite = qobject_cast<QComboBox*>(widget) || qobject_cast<TKDComboBox*>(widget) ||
                               qobject_cast<QAbstractSpinBox*>(widget);
        if (!composite && !qobject_cast<QAbstractScrollArea*>(widget))
            continue;
        // Working the name out here covers widgets that cannot take the focus and so were passed
        // over by AssignAccessibleNames.
        const QString owner =
            !widget->accessibleName().isEmpty() ? widget->accessibleName() : AccessibleNameFor(widget);
        if (owner.isEmpty())
            continue;
        QList<QWidget*> parts;
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // lineEdit() is null for a combo box that is not editable, hence the null check below.
            // The search of descendants can find the same parts again, but by then they have a
            // name and are skipped.
            parts << combo->lineEdit() << combo->view();
            if (combo->view())
                parts << combo->view()->viewport();
        }
        if (composite) {
            for (QWidget* part : widget->findChildren<QWidget*>()) {
                if (part->focusPolicy() != Qt::NoFocus)
                    parts << part;
                if (auto* area = qobject_cast<QAbstractScrollArea*>(part))
                    parts << area->viewport();
            }
        } else if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
            parts << area->viewport();
        }
        for (QWidget* part : parts) {
            if (part && part->accessibleName().isEmpty())
                part->setAccessibleName(owner);
        }
    }
}

namespace {

// The name this layer gave a control, kept beside it: a name equal to it is the layer's own and
// is worked out again; any other name was set on purpose and stays.
constexpr const char* kGivenName = "accessibilityLayerName";

// A button or a group that its own caption names is read by its accessible interface from the
// caption as it stands, so the name follows every change of the caption.
bool ReadsOwnCaption(const QWidget* control) {
    if (!qobject_cast<const QAbstractButton*>(control) && !qobject_cast<const QGroupBox*>(control))
        return false;
    return !BuddyLabel(control) && !OwnText(control).isEmpty();
}

} // namespace

void AssignAccessibleNames(QWidget* root) {
    NameUntitledTabs(root);
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        if (!TakesKeyboardFocus(control))
            continue;
        const QString current = control->accessibleName();
        const QString given = control->property(kGivenName).toString();
        if (!current.isEmpty() && current != given)
            continue;
        const QString name = ReadsOwnCaption(control) ? QString() : AccessibleNameFor(control);
        if (name == current)
            continue;
        control->setAccessibleName(name);
        control->setProperty(kGivenName, name.isEmpty() ? QVariant() : QVariant(name));
    }
    NameInnerParts(root);
}

QList<QWidget*> UnnamedFocusableControls(QWidget* root) {
    QList<QWidget*> unnamed;
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        if (!TakesKeyboardFocus(control) || !control->isVisibleTo(root->window()) || control->isHidden())
            continue;
        // Asking the accessible interface instead of the accessibleName property counts names Qt
        // derives by itself. A control without an interface is reported as unnamed.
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
