/*
 * Resizes a form and its fonts by the ratio between the form's own font and MainFont(). Both
 * public entry points run ScaleForm, which resizes the form, fits it on the screen, scales the
 * child controls if asked, then scales the fonts below the form and finally the form's own. Widths
 * follow the average character width and heights the pixel height, both through Scaled().
 */
#include "base/FormScaling.h"

#include "base/MainFont.h"

#include <QAbstractAxis>
#include <QAbstractItemView>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLegend>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeView>
#include <QWidget>
#include <QXYSeries>

#include <cmath>
#include <cstdlib>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

double AverageCharWidth(const QFont& font) {
    static const QString letters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"_s;
    return QFontMetricsF(font).horizontalAdvance(letters) / 52.0;
}

// QFontInfo reports the font the platform matched, so there is a pixel size even for a font set in
// points, where QFont::pixelSize() gives -1.
double PixelHeight(const QFont& font) {
    return std::abs(QFontInfo(font).pixelSize());
}

// An old size of zero or less gives the value back unchanged instead of dividing by it. Otherwise
// 100 at a ratio of 7/6 gives 116.67 + 0.5, cut to 117.
int Scaled(int value, double numerator, double denominator) {
    if (denominator <= 0)
        return value;
    return static_cast<int>(std::trunc(value * numerator / denominator + 0.5));
}

// Keeps the form inside the work area of the screen it belongs with.
void KeepOnWorkArea(QWidget* form) {
    QWidget* active = QApplication::activeWindow();
    QScreen* screen = active ? active->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = form->frameGeometry();
    // The order decides which edge wins: the bottom is moved in first and the top second, so a
    // form that is too tall keeps its title bar in view, and then the excess is cut. With an area
    // from 0 to 999 and a frame 1200 high, the top goes to -200, then to 0, and the bottom is cut
    // from 1199 to 999.
    if (frame.bottom() > area.bottom())
        frame.moveBottom(area.bottom());
    if (frame.top() < area.top())
        frame.moveTop(area.top());
    if (frame.bottom() > area.bottom())
        frame.setBottom(area.bottom());
    if (frame.right() > area.right())
        frame.moveRight(area.right());
    if (frame.left() < area.left())
        frame.moveLeft(area.left());
    if (frame.right() > area.right())
        frame.setRight(area.right());
    // move() takes the corner of the frame but resize() takes the size without decorations, so
    // their size is subtracted.
    const QSize chrome = form->frameGeometry().size() - form->size();
    form->move(frame.topLeft());
    form->resize(frame.size() - chrome);
}

void ScaleTextEditFont(QTextEdit* edit, double oldSize, double newSize) {
    if (edit->font().pointSizeF() != oldSize)
        return;
    if (edit->testAttribute(Qt::WA_SetFont)) {
        QFont font = edit->font();
        font.setPointSizeF(newSize);
        edit->setFont(font);
    }
    // The text itself carries its size; the whole text and the typing attributes take the
    // new size and the user's selection comes back afterwards.
    const QTextCursor saved = edit->textCursor();
    QTextCursor all(edit->document());
    all.select(QTextCursor::Document);
    QTextCharFormat format;
    format.setFontPointSize(newSize);
    all.mergeCharFormat(format);
    edit->setTextCursor(saved);
    edit->setFontPointSize(newSize);
}

// A font whose size differs from the old one is left alone, so a heading in a larger size keeps
// it.
void ScaleFontOf(const QFont& font, double oldSize, double newSize,
                 const std::function<void(const QFont&)>& set) {
    if (font.pointSizeF() != oldSize)
        return;
    QFont scaled = font;
    scaled.setPointSizeF(newSize);
    set(scaled);
}

// A chart keeps its fonts in its title, legend, axes and series rather than in a widget font.
void ScaleChartFonts(QChartView* view, double oldSize, double newSize) {
    QChart* chart = view->chart();
    if (!chart)
        return;
    for (const Qt::Alignment side : {Qt::AlignLeft, Qt::AlignBottom}) {
        for (QAbstractAxis* axis :
             chart->axes(Qt::Orientation(side == Qt::AlignLeft ? Qt::Vertical : Qt::Horizontal))) {
            // axes() returns both sides of an orientation; axes on the right or top are passed
            // over here.
            if (!(axis->alignment() & side))
                continue;
            ScaleFontOf(axis->titleFont(), oldSize, newSize,
                        [axis](const QFont& f) { axis->setTitleFont(f); });
            ScaleFontOf(axis->labelsFont(), oldSize, newSize,
                        [axis](const QFont& f) { axis->setLabelsFont(f); });
        }
    }
    QLegend* legend = chart->legend();
    ScaleFontOf(legend->font(), oldSize, newSize, [legend](const QFont& f) { legend->setFont(f); });
    ScaleFontOf(chart->titleFont(), oldSize, newSize, [chart](const QFont& f) { chart->setTitleFont(f); });
    for (QAbstractSeries* series : chart->series())
        if (auto* xy = qobject_cast<QXYSeries*>(series))
            ScaleFontOf(xy->pointLabelsFont(), oldSize, newSize,
                        [xy](const QFont& f) { xy->setPointLabelsFont(f); });
}

// Walks down the whole tree and changes the fonts that widgets set themselves. A child that merely
// inherits its font takes the new size through its parent, but a QTextEdit is always handled
// because its text carries a size of its own.
void ScaleFonts(QWidget* parent, double oldSize, double newSize) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (auto* view = qobject_cast<QChartView*>(child))
            ScaleChartFonts(view, oldSize, newSize);
        if (auto* edit = qobject_cast<QTextEdit*>(child)) {
            ScaleTextEditFont(edit, oldSize, newSize);
        } else if (child->testAttribute(Qt::WA_SetFont) && child->font().pointSizeF() == oldSize) {
            QFont font = child->font();
            font.setPointSizeF(newSize);
            child->setFont(font);
        }
        ScaleFonts(child, oldSize, newSize);
    }
}

bool PlacedByLayout(QWidget* child) {
    QWidget* parent = child->parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(child) >= 0;
}

// QTabWidget holds its pages in an inner QStackedWidget and sizes them itself, so their geometry
// must not be scaled here.
bool IsTabPage(QWidget* child) {
    auto* stack = qobject_cast<QStackedWidget*>(child->parentWidget());
    return stack && qobject_cast<QTabWidget*>(stack->parentWidget());
}

void ScaleItemView(QAbstractItemView* view, const QFont& oldFont, const QFont& newFont) {
    QHeaderView* header = nullptr;
    if (auto* tree = qobject_cast<QTreeView*>(view))
        header = tree->header();
    else if (auto* table = qobject_cast<QTableView*>(view))
        header = table->horizontalHeader();
    // With a stretched last section the columns stay as they are. Otherwise the two modes whose
    // width resizeSection() governs are scaled; the header works out stretched and content-fitted
    // columns itself.
    if (header && !header->stretchLastSection()) {
        for (int i = 0; i < header->count(); ++i)
            if (header->sectionResizeMode(i) == QHeaderView::Interactive ||
                header->sectionResizeMode(i) == QHeaderView::Fixed)
                header->resizeSection(i, ScaleHorizontally(header->sectionSize(i), oldFont, newFont));
    }
    // One and a half text heights in whole pixels: 17 gives 17 * 3 / 2 = 25. This applies even
    // where the columns were not scaled.
    if (auto* table = qobject_cast<QTableView*>(view))
        table->verticalHeader()->setDefaultSectionSize(static_cast<int>(PixelHeight(newFont)) * 3 / 2);
}

// Children that no layout places keep their place relative to the top left corner, scaled.
void ScaleControls(QWidget* parent, const QFont& oldFont, const QFont& newFont) {
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // A window's position is on the screen rather than relative to this parent, so it does not
        // scale along with the controls. ScaleFonts makes no such exception.
        if (child->isWindow())
            continue;
        if (!PlacedByLayout(child) && !IsTabPage(child)) {
            const QRect r = child->geometry();
            child->setGeometry(ScaleHorizontally(r.left(), oldFont, newFont),
                               ScaleVertically(r.top(), oldFont, newFont),
                               ScaleHorizontally(r.width(), oldFont, newFont),
                               ScaleVertically(r.height(), oldFont, newFont));
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(child))
            ScaleItemView(view, oldFont, newFont);
        // Auto-size panels keep their children in proportion themselves.
        if (!child->inherits("TKDAutoPanel"))
            ScaleControls(child, oldFont, newFont);
    }
}

// The form's own font has to change last: text edits that inherit it would otherwise report the
// new size already, fail the exact comparison with the old one and keep their text unscaled. The
// controls take the full ratio even when KeepOnWorkArea had to shrink the form.
void ScaleForm(QWidget* form, bool controlsToo) {
    if (!form)
        return;
    const QFont oldFont = form->font();
    const QFont newFont = MainFont();
    form->resize(ScaleHorizontally(form->width(), oldFont, newFont),
                 ScaleVertically(form->height(), oldFont, newFont));
    KeepOnWorkArea(form);
    if (controlsToo)
        ScaleControls(form, oldFont, newFont);
    ScaleFonts(form, oldFont.pointSizeF(), newFont.pointSizeF());
    // The point size alone is taken over; the form keeps its family, weight and other attributes.
    QFont formFont = form->font();
    formFont.setPointSizeF(newFont.pointSizeF());
    form->setFont(formFont);
}

} // namespace

int ScaleHorizontally(int value, const QFont& oldFont, const QFont& newFont) {
    return Scaled(value, AverageCharWidth(newFont), AverageCharWidth(oldFont));
}

int ScaleVertically(int value, const QFont& oldFont, const QFont& newFont) {
    return Scaled(value, PixelHeight(newFont), PixelHeight(oldFont));
}

void ScaleFormToMainFont(QWidget* form) {
    ScaleForm(form, false);
}

void ScaleFormAndControlsToMainFont(QWidget* form) {
    ScaleForm(form, true);
}
