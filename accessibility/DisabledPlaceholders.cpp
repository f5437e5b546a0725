#include "accessibility/DisabledPlaceholders.h"

#include "accessibility/AccessibleNames.h"
#include "accessibility/ControlText.h"

#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/KDComboBox.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFocusRect>
#include <QToolButton>

namespace {

// The first property holds the placeholder's pointer and is cleared when that is deleted; the
// second marks a control that already has the filter.
constexpr char kPlaceholderProperty[] = "tavrelDisabledPlaceholder";
constexpr char kWatchedProperty[] = "tavrelPlaceholderWatched";

QString Caption(const QWidget* control) {
    if (const auto* edit = qobject_cast<const TCaptionEdit*>(control))
        return edit->Caption();
    if (const auto* combo = qobject_cast<const TKDComboBox*>(control))
        return combo->Caption();
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        const QString text = accessibility::WithoutAccelerators(button->text());
        // A button without text, such as one with just an icon, goes on to its accessible name.
        if (!text.isEmpty())
            return text;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(control))
        return accessibility::WithoutAccelerators(group->title());
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    return AccessibleNameFor(control);
}

TStaticTextFocusRect* Placeholder(const QWidget* control) {
    return qobject_cast<TStaticTextFocusRect*>(control->property(kPlaceholderProperty).value<QObject*>());
}

void Place(QWidget* control, TStaticTextFocusRect* placeholder) {
    // One pixel more on each side lets the focus frame show around the control: 100 by 20 at (10,
    // 10) gives 102 by 22 at (9, 9). Geometry and stacking order match because both widgets have
    // the same parent.
    placeholder->setGeometry(control->geometry().adjusted(-1, -1, 1, 1));
    placeholder->setVisible(!control->isHidden());
    placeholder->stackUnder(control);
}

void MakePlaceholder(QWidget* control) {
    // A control without a parent has nowhere to put a sibling, and a second call must not make a
    // second placeholder.
    if (Placeholder(control) || !control->parentWidget())
        return;
    auto* placeholder = new TStaticTextFocusRect(control->parentWidget());
    placeholder->setObjectName(control->objectName() + QStringLiteral("Placeholder"));
    // The text is taken once, so a caption changed while the control is disabled is not read until
    // the placeholder is made anew.
    const QString text = PlaceholderText(control);
    placeholder->setText(text);
    placeholder->setAccessibleName(text);
    control->setProperty(kPlaceholderProperty, QVariant::fromValue<QObject*>(placeholder));
    Place(control, placeholder);
    QObject::connect(control, &QObject::destroyed, placeholder, &QObject::deleteLater);
    // The disabled control is skipped by Tab; the placeholder takes its turn right after it.
    QWidget::setTabOrder(control, placeholder);
}

void RemovePlaceholder(QWidget* control) {
    if (TStaticTextFocusRect* placeholder = Placeholder(control)) {
        // The property is cleared first, so that no lookup during the deletion finds a dying
        // placeholder.
        control->setProperty(kPlaceholderProperty, QVariant());
        delete placeholder;
    }
}

void Update(QWidget* control) {
    if (control->isEnabled())
        RemovePlaceholder(control);
    else
        MakePlaceholder(control);
}

class TPlaceholderWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The cast holds because WatchForPlaceholder installs this filter on widgets alone.
        auto* control = static_cast<QWidget*>(watched);
        switch (event->type()) {
        // Qt also sends this when a parent's state changes the control's effective one, so
        // disabling a whole panel makes placeholders for the controls in it.
        case QEvent::EnabledChange:
            Update(control);
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            if (TStaticTextFocusRect* placeholder = Placeholder(control))
                Place(control, placeholder);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

TPlaceholderWatcher& Watcher() {
    static TPlaceholderWatcher* watcher = new TPlaceholderWatcher;
    return *watcher;
}

} // namespace

TStaticTextFocusRect::TStaticTextFocusRect(QWidget* parent) : QLabel(parent) {
    // Tab reaches the placeholder, but a mouse click does not give it the focus.
    setFocusPolicy(Qt::TabFocus);
}

void TStaticTextFocusRect::paintEvent(QPaintEvent*) {
    // Behind its control only the frame shows; the text is what the screen reader reads.
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
}

// An empty result also decides that a control is not watched, so a new kind has to be added here
// before it can have a placeholder.
QString PlaceholderKind(const QWidget* control) {
    if (qobject_cast<const TKDComboBox*>(control) || qobject_cast<const QComboBox*>(control))
        return QStringLiteral("Combo Box");
    if (qobject_cast<const QCheckBox*>(control))
        return QStringLiteral("Check Box");
    if (qobject_cast<const QRadioButton*>(control))
        return QStringLiteral("Radio Button");
    if (qobject_cast<const QPushButton*>(control) || qobject_cast<const QToolButton*>(control))
        return QStringLiteral("Button");
    if (qobject_cast<const QGroupBox*>(control))
        return QStringLiteral("Group Box");
    if (qobject_cast<const QListView*>(control))
        return QStringLiteral("List Box");
    if (qobject_cast<const QDateTimeEdit*>(control))
        return QStringLiteral("Date Time Picker");
    if (qobject_cast<const QLineEdit*>(control))
        return QStringLiteral("Edit");
    return {};
}

QString PlaceholderText(const QWidget* control) {
    // A disabled "&Save" push button reads "Button Save Disabled". Both values go in with one arg
    // call, so a "%1" inside a caption is not replaced.
    return QStringLiteral("%1 %2 Disabled").arg(PlaceholderKind(control), Caption(control));
}

void WatchForPlaceholder(QWidget* control) {
    if (PlaceholderKind(control).isEmpty() || accessibility::IsInnerPart(control) ||
        control->property(kWatchedProperty).toBool())
        return;
    control->setProperty(kWatchedProperty, true);
    control->installEventFilter(&Watcher());
    // A control that is already disabled sends no change event, so its placeholder has to be made
    // now.
    Update(control);
}

void InstallDisabledPlaceholders(QWidget* root) {
    QList<QWidget*> controls = root->findChildren<QWidget*>();
    controls.prepend(root);
    for (QWidget* control : controls) {
        if (!qobject_cast<TStaticTextFocusRect*>(control))
            WatchForPlaceholder(control);
    }
}

TStaticTextFocusRect* PlaceholderOf(const QWidget* control) {
    return Placeholder(control);
}
