/*
 * Stores its children's places and sizes once as fractions of the panel's client area, then
 * multiplies them by the new client size on later resizes. The first show records if nothing has
 * recorded before it, and a resize before that moves nothing. Because the fractions stay fixed
 * between recordings, rounding to whole pixels does not add up over many resizes.
 */
#include "foundation/controls/KDAutoPanel.h"

#include <QGroupBox>
#include <QLabel>

#include <cfenv>
#include <cmath>

int RoundHalfEven(double value) {
    // std::nearbyint rounds in the current mode; the default mode sends halves to even.
    const int saved = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(saved);
    return static_cast<int>(rounded);
}

TKDAutoPanel::TKDAutoPanel(QWidget* parent) : QFrame(parent) {}

void TKDAutoPanel::RecordSizeRatios() {
    FRatios.clear();
    const QRect client = contentsRect();
    // An empty client area would mean dividing by zero. FRecorded keeps its value here, so a panel
    // not yet recorded tries again at its next show.
    if (client.width() <= 0 || client.height() <= 0)
        return;
    RecordChildren(this, client.width(), client.height());
    FRecorded = true;
}

void TKDAutoPanel::RecordChildren(QWidget* container, int clientWidth, int clientHeight) {
    for (QObject* object : container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow())
            continue;
        const QRect box = child->geometry();
        FRatios.append({child, double(box.left()) / clientWidth, double(box.top()) / clientHeight,
                        double(box.width()) / clientWidth, double(box.height()) / clientHeight});
        // Positions inside a group box count from the box, yet the panel's size divides them too:
        // x = 30 in a panel 300 wide gives 0.1, and at 600 wide x = 60.
        if (qobject_cast<QGroupBox*>(child))
            RecordChildren(child, clientWidth, clientHeight);
    }
}

void TKDAutoPanel::ApplySizeRatios() {
    const QRect client = contentsRect();
    for (const TSizeRatio& ratio : FRatios) {
        QWidget* child = ratio.Control;
        if (!child)
            continue;
        const int left = RoundHalfEven(ratio.Left * client.width());
        const int top = RoundHalfEven(ratio.Top * client.height());
        if (qobject_cast<QLabel*>(child)) {
            child->move(left, top);
            continue;
        }
        child->setGeometry(left, top, RoundHalfEven(ratio.Width * client.width()),
                           RoundHalfEven(ratio.Height * client.height()));
    }
}

void TKDAutoPanel::showEvent(QShowEvent* event) {
    if (!FRecorded)
        RecordSizeRatios();
    QFrame::showEvent(event);
}

void TKDAutoPanel::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    if (FRecorded)
        ApplySizeRatios();
}
