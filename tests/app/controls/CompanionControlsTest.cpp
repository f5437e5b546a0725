// The small companions of the coded lists: the accessible edit box and the proportional panel.
#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/KDAutoPanel.h"

#include "gui/GuiHarness.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Exercises two widgets without user input: an edit box that mirrors its caption into the
// accessible name and a hidden buddy label, and a panel that scales its children from recorded
// ratios. Widget tests call EnsureGuiApplication first, because Qt needs an application object
// before a widget is created.
TEST(CaptionEdit, CaptionIsTheAccessibleNameAndAHiddenBuddyLabel) {
    EnsureGuiApplication();
    QWidget form;
    auto* edit = new TCaptionEdit(&form);
    edit->setObjectName(u"edtCoSign"_s);
    edit->SetCaption(u"Enter the co-signer's name"_s);
    EXPECT_EQ(edit->Caption(), u"Enter the co-signer's name"_s);
    EXPECT_EQ(edit->accessibleName(), u"Enter the co-signer's name"_s);
    // The label is found by the edit's object name plus "Caption", here edtCoSignCaption.
    auto* label = form.findChild<QLabel*>(u"edtCoSignCaption"_s);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), edit);
    EXPECT_TRUE(label->isHidden());
    edit->SetCaption(u"Co-signer"_s);
    // A second caption must reuse the existing label; a new one would make two.
    EXPECT_EQ(form.findChildren<QLabel*>().size(), 1);
    EXPECT_EQ(label->text(), u"Co-signer"_s);
}

struct TRoundCase {
    double Value;
    int Expected;
};

TEST(KDAutoPanel, RoundsHalvesToTheEvenInteger) {
    // Ties go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; 2.5001 is no tie and gives 3.
    for (const TRoundCase& c : {TRoundCase{2.5, 2}, {3.5, 4}, {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {7.0, 7}})
        EXPECT_EQ(RoundHalfEven(c.Value), c.Expected) << c.Value;
}

TEST(KDAutoPanel, KeepsChildrenInProportionAndLabelsTheirSize) {
    EnsureGuiApplication();
    TKDAutoPanel panel;
    panel.setFrameShape(QFrame::NoFrame);
    panel.resize(200, 100);
    auto* button = new QPushButton(u"OK"_s, &panel);
    button->setGeometry(10, 20, 50, 30);
    auto* label = new QLabel(u"Name:"_s, &panel);
    label->setGeometry(100, 10, 40, 15);
    auto* group = new QGroupBox(&panel);
    group->setGeometry(100, 50, 90, 45);
    auto* inner = new QPushButton(u"In"_s, group);
    inner->setGeometry(5, 5, 25, 15);
    // Must follow the setGeometry calls and precede the resize, since these positions within 200
    // by 100 are the base for scaling.
    panel.RecordSizeRatios();
    panel.show();
    // The fourth entry is the button nested in the group box, so recording goes below direct
    // children.
    ASSERT_EQ(panel.SizeRatios().size(), 4);
    // Left is 10 / 200 and height is 30 / 100.
    EXPECT_DOUBLE_EQ(panel.SizeRatios().at(0).Left, 0.05);
    EXPECT_DOUBLE_EQ(panel.SizeRatios().at(0).Height, 0.3);

    panel.resize(300, 150);
    EXPECT_EQ(button->geometry(), QRect(15, 30, 75, 45));
    // Labels move but keep their size.
    EXPECT_EQ(label->geometry(), QRect(150, 15, 40, 15));
    EXPECT_EQ(group->geometry(), QRect(150, 75, 135, 68)); // 67.5 -> 68 (even)
    // The height comes from 15 * 1.5 = 22.5. Taking 15/45 of the group's rounded 68 would give
    // about 22.67 and so 23, which means the parent's rounding must not carry over to its
    // children.
    EXPECT_EQ(inner->geometry(), QRect(8, 8, 38, 22));     // 7.5 -> 8, 37.5 -> 38, 22.5 -> 22
}

} // namespace
