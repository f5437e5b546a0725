// Accessible names: a control's own name stays; otherwise the label that names it (its buddy,
// else the label left of it or above it), its caption, its hint, or its empty-text hint. Names
// that come from a caption follow the caption.
#include "accessibility/AccessibleNames.h"

#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/KDComboBox.h"

#include "gui/GuiHarness.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// The cell matters as much as the type: it decides which label ends up left of the control or
// above it once the form is laid out.
template <typename T> T* Add(QGridLayout* grid, QWidget* parent, const char* name, int row, int column) {
    auto* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    grid->addWidget(widget, row, column);
    return widget;
}

// Asks through Qt's accessibility interface, as a screen reader does, so it also sees names the
// interface derives by itself. The widget must have such an interface, since the result is used
// unchecked.
QString NameOf(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
}

// Gives each control of one form a different source for its name, so a wrong order of preference
// or a missed source shows up as one failing line.
TEST(AccessibleNamesTest, EveryFocusableControlOfAFormGetsTheNameAReaderOfTheFormWouldGiveIt) {
    EnsureGuiApplication();
    QDialog form;
    auto* grid = new QGridLayout(&form);
    auto* buddyLabel = Add<QLabel>(grid, &form, "lblPatient", 0, 0);
    buddyLabel->setText(QStringLiteral("&Patient name:"));
    auto* buddy = Add<QLineEdit>(grid, &form, "edtPatient", 0, 1);
    // The label's text carries a mnemonic mark and a colon; the name expected below has neither:
    // "&Patient name:" is read as "Patient name".
    buddyLabel->setBuddy(buddy);
    Add<QLabel>(grid, &form, "lblDays", 1, 0)->setText(QStringLiteral("Days:"));
    auto* besideLabel = Add<QLineEdit>(grid, &form, "edtDays", 1, 1);
    Add<QLabel>(grid, &form, "lblDate", 2, 1)->setText(QStringLiteral("Draw date"));
    // Row 3 has nothing in column 0, so the label one row up in the same column is the one left to
    // name this field.
    auto* belowLabel = Add<QDateEdit>(grid, &form, "dtpDraw", 3, 1);
    auto* hinted = Add<QToolButton>(grid, &form, "btnClose", 4, 0);
    hinted->setToolTip(QStringLiteral("Close New Patient Entry Instructions"));
    auto* captioned = Add<QCheckBox>(grid, &form, "ckbNone", 4, 1);
    captioned->setText(QStringLiteral("Do not &file data for this visit"));
    auto* placeholder = Add<QLineEdit>(grid, &form, "edtFind", 5, 1);
    placeholder->setPlaceholderText(QStringLiteral("Type a word to look for"));
    auto* own = Add<QPushButton>(grid, &form, "btnOK", 6, 1);
    own->setAccessibleName(QStringLiteral("Accept the entry"));
    auto* caption = new TCaptionEdit(&form);
    caption->setObjectName(QStringLiteral("edtCosigner"));
    caption->SetCaption(QStringLiteral("Enter the co-signer's name"));
    grid->addWidget(caption, 7, 1);
    auto* combo = new TKDComboBox(&form);
    combo->SetCaption(QStringLiteral("Select the co-signer"));
    grid->addWidget(combo, 8, 1);
    // No label shares row 9 or column 3, and no caption, hint or placeholder is set, so every
    // source comes up empty.
    auto* nothing = Add<QLineEdit>(grid, &form, "edtNothing", 9, 3);

    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // Shows that the walk does report a field before it is named, so the final check cannot pass
    // on an empty walk. It holds only while no layer is installed on qApp: with one, show() alone
    // fills the name, as the next case checks.
    EXPECT_TRUE(UnnamedFocusableControls(&form).contains(besideLabel));
    AssignAccessibleNames(&form);

    EXPECT_EQ(NameOf(buddy), QStringLiteral("Patient name"));
    EXPECT_EQ(NameOf(besideLabel), QStringLiteral("Days"));
    EXPECT_EQ(NameOf(belowLabel), QStringLiteral("Draw date"));
    EXPECT_EQ(NameOf(hinted), QStringLiteral("Close New Patient Entry Instructions"));
    EXPECT_EQ(NameOf(captioned), QStringLiteral("Do not file data for this visit"));
    EXPECT_EQ(NameOf(placeholder), QStringLiteral("Type a word to look for"));
    EXPECT_EQ(NameOf(own), QStringLiteral("Accept the entry"));
    EXPECT_EQ(NameOf(caption), QStringLiteral("Enter the co-signer's name"));
    EXPECT_EQ(NameOf(combo), QStringLiteral("Select the co-signer"));
    // A control nothing names is reported by the walk, and only that one.
    EXPECT_EQ(UnnamedFocusableControls(&form), QList<QWidget*>{nothing});
}

// AssignAccessibleNames is not called here; the name has to come from the layer reacting to the
// window being shown.
TEST(AccessibleNamesTest, TheLayerNamesAWindowWhenItIsShown) {
    EnsureGuiApplication();
    InstallAccessibilityLayer(qApp, false);
    QDialog form;
    auto* grid = new QGridLayout(&form);
    Add<QLabel>(grid, &form, "lblMax", 0, 0)->setText(QStringLiteral("Max Calls Retained"));
    auto* edit = Add<QLineEdit>(grid, &form, "txtMax", 0, 1);
    EXPECT_TRUE(edit->accessibleName().isEmpty());
    form.show();
    // Read straight after show(), without waiting for exposure: the name must be there by the time
    // show() returns.
    EXPECT_EQ(edit->accessibleName(), QStringLiteral("Max Calls Retained"));
}

// A caption changed after the layer named its control: a button is read with its new caption at
// once, a field named by the label beside it when its window or page is named again; a name set
// on purpose stays through both.
TEST(AccessibleNamesTest, NamesFromCaptionsFollowTheCaption) {
    EnsureGuiApplication();
    QDialog form;
    auto* grid = new QGridLayout(&form);
    auto* button = Add<QPushButton>(grid, &form, "btnDD", 0, 1);
    button->setText(QStringLiteral("Change &daily dosing"));
    auto* label = Add<QLabel>(grid, &form, "lblDays", 1, 0);
    label->setText(QStringLiteral("Days:"));
    auto* field = Add<QLineEdit>(grid, &form, "edtDays", 1, 1);
    auto* own = Add<QPushButton>(grid, &form, "btnClose", 2, 1);
    own->setText(QStringLiteral("X"));
    // Differs from the button's text on purpose, so a name taken from the caption would be
    // noticed.
    own->setAccessibleName(QStringLiteral("Close the letter"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    AssignAccessibleNames(&form);
    EXPECT_EQ(NameOf(button), QStringLiteral("Change daily dosing"));
    EXPECT_EQ(NameOf(field), QStringLiteral("Days"));

    button->setText(QStringLiteral("&OK"));
    // Only the colon at the end is dropped from a label's text: "* Days:" becomes "* Days", with
    // the leading mark kept.
    label->setText(QStringLiteral("* Days:"));
    own->setText(QStringLiteral("Close"));
    EXPECT_EQ(NameOf(button), QStringLiteral("OK"));
    // The second pass has to tell names it gave earlier from names set by the program: "Days" is
    // replaced although the field already has a name, while "Close the letter" stays although its
    // button now reads "Close".
    AssignAccessibleNames(&form);
    EXPECT_EQ(NameOf(button), QStringLiteral("OK"));
    EXPECT_EQ(NameOf(field), QStringLiteral("* Days"));
    EXPECT_EQ(NameOf(own), QStringLiteral("Close the letter"));
}

} // namespace
