/*
 * Draws one line of tabbed text and shows it in a floating window over a list row, widened to hold
 * the whole text. Instance hands out one shared tip: ShowFor records the owner, row and look and
 * places the window, paintEvent draws from those fields, and HideFor obeys only the current owner.
 * Measuring and drawing share TabbedOption, so the width matches what is painted. Pointer events
 * that land on the tip are passed to the owner.
 */
#include "foundation/controls/ItemTip.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTextLayout>
#include <QTextOption>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

QTextOption TabbedOption(const QList<int>& tabStops) {
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    QList<qreal> stops;
    for (const int stop : tabStops)
        stops.append(stop);
    option.setTabArray(stops);
    return option;
}

} // namespace

void DrawTabbedText(QPainter& painter, const QRect& rect, const QString& text, const QList<int>& tabStops) {
    painter.drawText(QRectF(rect.adjusted(2, 0, 0, 0)), text, TabbedOption(tabStops));
}

int TabbedTextWidth(const QFont& font, const QString& text, const QList<int>& tabStops) {
    QTextLayout layout(text, font);
    layout.setTextOption(TabbedOption(tabStops));
    layout.beginLayout();
    QTextLine line = layout.createLine();
    int width = 0;
    if (line.isValid()) {
        // The line is made far wider than a list row's text, so that naturalTextWidth reports the
        // full width.
        line.setLineWidth(1e6);
        width = static_cast<int>(std::ceil(line.naturalTextWidth()));
    }
    layout.endLayout();
    return width;
}

namespace {
// The guarded pointer turns null when the tip is deleted, so Instance creates a new one instead of
// returning a dangling pointer.
QPointer<TItemTip>& SharedTip() {
    static QPointer<TItemTip> tip;
    return tip;
}
} // namespace

TItemTip* TItemTip::Instance() {
    if (!SharedTip())
        SharedTip() = new TItemTip();
    return SharedTip();
}

// May be null: unlike Instance, it does not create the tip.
TItemTip* TItemTip::Existing() {
    return SharedTip();
}

TItemTip::TItemTip()
    // Clicks go through the tip to the list row it covers.
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowTransparentForInput) {
    setObjectName(QStringLiteral("ItemTip"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Some window systems put the pointer in the tip in spite of the hint above; the tip then
    // takes the pointer's events to pass them on.
    setMouseTracking(true);
    // The tip lives for the whole program; it goes when the application does.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

void TItemTip::ShowFor(QWidget* owner, int row, const QRect& rowRect, int minWidth, const QString& text,
                       const QList<int>& tabStops, const QFont& font, const QColor& background,
                       const QColor& foreground) {
    FOwner = owner;
    FRow = row;
    FText = text;
    FTabStops = tabStops;
    FBackground = background;
    FForeground = foreground;
    setFont(font);
    // The extra 4 covers the 2 pixels DrawTabbedText leaves at the left and 2 more at the right.
    const int width = std::max(minWidth, TabbedTextWidth(font, text, tabStops) + 4);
    QRect area(rowRect.topLeft(), QSize(width, rowRect.height()));
    // No screen is found when the row's centre lies off every screen; the tip then stays at the
    // row.
    if (QScreen* screen = QGuiApplication::screenAt(rowRect.center())) {
        const QRect work = screen->availableGeometry();
        // In a work area from 0 to 999, a tip 200 wide at 900 moves to 800. The left edge is
        // corrected last, so a tip wider than the screen still shows the start of its text.
        if (area.right() > work.right())
            area.moveRight(work.right());
        if (area.left() < work.left())
            area.moveLeft(work.left());
    }
    setGeometry(area);
    show();
    raise();
    // A tip already visible at the same place would otherwise keep its old text.
    update();
}

void TItemTip::HideFor(const QWidget* owner) {
    // A late call from a previous owner must not hide the tip another widget is now showing.
    if (FOwner != owner)
        return;
    hide();
    FOwner = nullptr;
    FRow = -1;
}

bool TItemTip::event(QEvent* event) {
    QWidget* target = FOwner;
    // A scroll area handles pointer events through its viewport, so positions must be relative to
    // that.
    if (auto* view = qobject_cast<QAbstractScrollArea*>(target))
        target = view->viewport();
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (!target)
            return true;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPointF global = mouse->globalPosition();
        // The local position is recomputed for the target, since the original one is relative to
        // the tip; the global one stays the same.
        QMouseEvent passed(mouse->type(), target->mapFromGlobal(global), global, mouse->button(),
                           mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
        QCoreApplication::sendEvent(target, &passed);
        return true;
    }
    case QEvent::Wheel: {
        if (!target)
            return true;
        const auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF global = wheel->globalPosition();
        QWheelEvent passed(target->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                           wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
        QCoreApplication::sendEvent(target, &passed);
        return true;
    }
    // The owner does not get this event, so the signal reports that the pointer has gone.
    case QEvent::Leave:
        emit PointerLeft();
        return true;
    default:
        return QWidget::event(event);
    }
}

void TItemTip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), FBackground);
    painter.setPen(QColor(Qt::black));
    // The one-pixel outline is drawn at the rectangle's right and bottom edges plus one, so
    // without the −1 those sides would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setPen(FForeground);
    DrawTabbedText(painter, rect(), FText, FTabStops);
}
