/*
 * Checks how a dialog designed in one font is enlarged to the font of the main window. The fixture
 * registers a main window with a 16-point font; each form is built in 8 points, scaled, and
 * compared with sizes worked out by the same ratio functions. One entry point also scales the
 * geometry of children placed by hand, the other leaves children to their layouts, and charts need
 * care of their own because their fonts do not follow the widget's.
 */
#include "base/FormScaling.h"
#include "base/MainFont.h"
#include "gui/GuiHarness.h"

#include <QChart>
#include <QChartView>
#include <QDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

class FormScalingTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        // Twice the size makes the expected ratio about 2, far enough from 1 that a missing
        // scaling cannot pass unnoticed.
        FOld = QFont(u"DejaVu Sans"_s, 8);
        FNew = QFont(u"DejaVu Sans"_s, 16);
        FMain.setFont(FNew);
        SetMainWindow(&FMain);
    }
    // The registered main window is a member of the fixture and dies with it, so the registration
    // must be taken back before a later test asks for the main font.
    void TearDown() override { SetMainWindow(nullptr); }

    QWidget FMain;
    QFont FOld, FNew;
};

TEST_F(FormScalingTest, RatiosRoundHalfUp) {
    EXPECT_EQ(ScaleHorizontally(0, FOld, FNew), 0);
    EXPECT_EQ(ScaleHorizontally(100, FOld, FOld), 100);
    EXPECT_EQ(ScaleVertically(100, FOld, FOld), 100);
    // Only a range is checked, since font measures are rounded to pixels and twice the point size
    // need not give exactly twice the height.
    const int doubled = ScaleVertically(100, FOld, FNew);
    EXPECT_GT(doubled, 150);
    EXPECT_LT(doubled, 250);
    EXPECT_GT(ScaleHorizontally(100, FOld, FNew), 150);
}

TEST_F(FormScalingTest, FormAndFreeControlsScaleLaidOutOnesFollow) {
    QDialog form;
    form.setFont(FOld);
    form.resize(300, 200);
    // No layout manages this label, so nobody but the scaling moves or enlarges it.
    auto* free = new QLabel(u"Free"_s, &form);
    free->setGeometry(10, 20, 100, 30);
    auto* fixedFont = new QLabel(u"Own font"_s, &form);
    QFont own = FOld;
    // Setting a font of its own stops the label from following the form's size. The scaling has to
    // change it separately and must keep the bold.
    own.setBold(true);
    fixedFont->setFont(own);
    auto* table = new QTableWidget(3, 2, &form);
    table->setGeometry(0, 60, 200, 100);

    // The ratios come from the two fonts passed in and not from the form, so they can be worked
    // out before the call changes the form's font.
    const int expectWidth = ScaleHorizontally(300, FOld, FNew);
    const int expectLeft = ScaleHorizontally(10, FOld, FNew);
    const int expectTop = ScaleVertically(20, FOld, FNew);
    ScaleFormAndControlsToMainFont(&form);
    EXPECT_EQ(form.width(), expectWidth);
    EXPECT_EQ(free->geometry().left(), expectLeft);
    EXPECT_EQ(free->geometry().top(), expectTop);
    EXPECT_EQ(form.font().pointSize(), 16);
    EXPECT_EQ(free->font().pointSize(), 16);
    EXPECT_EQ(fixedFont->font().pointSize(), 16); // its own font had the old size
    EXPECT_TRUE(fixedFont->font().bold());
    // Rows are one and a half times the font's pixel height in whole numbers: a 21-pixel font
    // gives 63 / 2 = 31.
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), QFontInfo(FNew).pixelSize() * 3 / 2);
}

TEST_F(FormScalingTest, FormOnlyScalingLeavesChildGeometryToLayouts) {
    QDialog form;
    form.setFont(FOld);
    auto* layout = new QVBoxLayout(&form);
    // Created without a parent; adding it to the layout makes it a child of the form, from which
    // it then gets its font.
    auto* label = new QLabel(u"In a layout"_s);
    layout->addWidget(label);
    form.resize(200, 100);
    ScaleFormToMainFont(&form);
    EXPECT_EQ(form.width(), ScaleHorizontally(200, FOld, FNew));
    EXPECT_EQ(label->font().pointSize(), 16);
}

TEST_F(FormScalingTest, ChartFontsOfTheOldSizeTakeTheNewSize) {
    QDialog form;
    form.setFont(FOld);
    auto* view = new QChartView(&form);
    QChart* chart = view->chart();
    // Title, series, axes and legend each hold a font of their own, so each has to be compared
    // with the form's old size and changed one by one.
    QFont title = FOld;
    title.setBold(true);
    chart->setTitleFont(title);
    auto* series = new QLineSeries;
    series->setPointLabelsFont(FOld);
    chart->addSeries(series);
    auto* axis = new QValueAxis;
    axis->setLabelsFont(FOld);
    QFont other = FOld;
    other.setPointSize(11); // not the form's size: left alone
    axis->setTitleFont(other);
    chart->addAxis(axis, Qt::AlignLeft);
    auto* right = new QValueAxis; // only the left and bottom axes are scaled
    right->setLabelsFont(FOld);
    chart->addAxis(right, Qt::AlignRight);
    chart->legend()->setFont(FOld);
    // The form-only scaling reaches charts as well; the other entry point is not needed for them.
    ScaleFormToMainFont(&form);
    EXPECT_EQ(right->labelsFont().pointSize(), 8);
    EXPECT_EQ(chart->legend()->font().pointSize(), 16);
    EXPECT_EQ(chart->titleFont().pointSize(), 16);
    EXPECT_TRUE(chart->titleFont().bold());
    EXPECT_EQ(series->pointLabelsFont().pointSize(), 16);
    EXPECT_EQ(axis->labelsFont().pointSize(), 16);
    EXPECT_EQ(axis->titleFont().pointSize(), 11);
}
