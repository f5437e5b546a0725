// Placeholders of disabled controls while a screen reader runs: one per disabled control, with
// "<kind> <caption> Disabled", gone when it is enabled, back when it is disabled again, taking the
// control's turn in the tab order; none without a screen reader.
#include "accessibility/DisabledPlaceholders.h"
#include "accessibility/AccessibleNames.h"

#include "foundation/controls/CaptionEdit.h"
#include "foundation/controls/KDComboBox.h"
#include "foundation/controls/KDListBox.h"

#include "gui/GuiHarness.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

int PlaceholderCount(QWidget* root) {
    return int(root->findChildren<TStaticTextFocusRect*>().size());
}

TEST(DisabledPlaceholdersTest, ADisabledButtonHasExactlyOnePlaceholderAndNoneWhileEnabled) {
    EnsureGuiApplication();
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* before = new QLineEdit(&form);
    before->setAccessibleName(QStringLiteral("Before"));
    auto* button = new QPushButton(QStringLiteral("&Complete visit"), &form);
    button->setObjectName(QStringLiteral("btnComp"));
    auto* after = new QLineEdit(&form);
    after->setAccessibleName(QStringLiteral("After"));
    layout->addWidget(before);
    layout->addWidget(button);
    layout->addWidget(after);
    form.show();
    // The window must be active, not just visible: the Tab steps below are checked through
    // QApplication::focusWidget(), which needs an active window.
    ASSERT_TRUE(ActivateAndWait(&form));
    InstallDisabledPlaceholders(&form);
    EXPECT_EQ(PlaceholderCount(&form), 0);

    button->setEnabled(false);
    ASSERT_EQ(PlaceholderCount(&form), 1);
    TStaticTextFocusRect* placeholder = PlaceholderOf(button);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->accessibleName(), QStringLiteral("Button Complete visit Disabled"));
    EXPECT_EQ(placeholder->geometry(), button->geometry().adjusted(-1, -1, 1, 1));
    // Tab from the control before reaches the placeholder in the button's place, then the next one.
    before->setFocus();
    QTest::keyClick(&form, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), placeholder);
    QTest::keyClick(&form, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);

    button->setEnabled(false);
    InstallDisabledPlaceholders(&form);
    EXPECT_EQ(PlaceholderCount(&form), 1);
    button->setEnabled(true);
    EXPECT_EQ(PlaceholderCount(&form), 0);
    EXPECT_EQ(PlaceholderOf(button), nullptr);
    button->setEnabled(false);
    EXPECT_EQ(PlaceholderCount(&form), 1);
}

TEST(DisabledPlaceholdersTest, EachKindReadsItsKindAndCaptionAndCompositesHaveOne) {
    EnsureGuiApplication();
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* check = new QCheckBox(QStringLiteral("Record total weekly dose"), &form);
    auto* radio = new QRadioButton(QStringLiteral("co&mplex"), &form);
    auto* group = new QGroupBox(QStringLiteral("Labs"), &form);
    auto* list = new TKDListBox(&form);
    list->SetCaption(QStringLiteral("Anticoagulation Clinic Patient List"));
    auto* date = new QDateEdit(&form);
    // A date field has no caption of its own, so the text between kind and "Disabled" comes from
    // the accessible name set here.
    date->setAccessibleName(QStringLiteral("Next draw date"));
    auto* caption = new TCaptionEdit(&form);
    caption->SetCaption(QStringLiteral("Max Calls Retained"));
    auto* combo = new TKDComboBox(&form);
    combo->SetCaption(QStringLiteral("Clinic"));
    auto* label = new QLabel(QStringLiteral("Days:"), &form);
    auto* edit = new QLineEdit(&form);
    // The field is announced by its buddy label without the colon: "Days:" gives "Edit Days
    // Disabled".
    label->setBuddy(edit);
    for (QWidget* w :
         std::initializer_list<QWidget*>{check, radio, group, list, date, caption, combo, label, edit})
        layout->addWidget(w);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    InstallDisabledPlaceholders(&form);

    const std::vector<std::pair<QWidget*, QString>> expected = {
        {check, QStringLiteral("Check Box Record total weekly dose Disabled")},
        {radio, QStringLiteral("Radio Button complex Disabled")},
        {group, QStringLiteral("Group Box Labs Disabled")},
        {list, QStringLiteral("List Box Anticoagulation Clinic Patient List Disabled")},
        {date, QStringLiteral("Date Time Picker Next draw date Disabled")},
        {caption, QStringLiteral("Edit Max Calls Retained Disabled")},
        {combo, QStringLiteral("Combo Box Clinic Disabled")},
        {edit, QStringLiteral("Edit Days Disabled")},
    };
    // Each control is enabled again before the next is disabled, so the count of 1 always refers
    // to the control in hand.
    for (const auto& [control, text] : expected) {
        // Puts the expected text into any failure message, since all rows share the same
        // assertions.
        SCOPED_TRACE(text.toStdString());
        control->setEnabled(false);
        ASSERT_EQ(PlaceholderCount(&form), 1);
        ASSERT_NE(PlaceholderOf(control), nullptr);
        EXPECT_EQ(PlaceholderOf(control)->accessibleName(), text);
        control->setEnabled(true);
        EXPECT_EQ(PlaceholderCount(&form), 0);
    }
    label->setEnabled(false);
    EXPECT_EQ(PlaceholderCount(&form), 0); // a label is a static text, not a control
}

TEST(DisabledPlaceholdersTest, WithoutAScreenReaderTheLayerMakesNone) {
    EnsureGuiApplication();
    InstallAccessibilityLayer(qApp, false);
    QDialog form;
    auto* layout = new QVBoxLayout(&form);
    auto* button = new QPushButton(QStringLiteral("&Unlock"), &form);
    button->setEnabled(false);
    layout->addWidget(button);
    form.show();
    EXPECT_EQ(PlaceholderCount(&form), 0);

    InstallAccessibilityLayer(qApp, true);
    QDialog withReader;
    auto* readerLayout = new QVBoxLayout(&withReader);
    auto* disabled = new QPushButton(QStringLiteral("&Unlock"), &withReader);
    disabled->setEnabled(false);
    readerLayout->addWidget(disabled);
    withReader.show();
    EXPECT_EQ(PlaceholderCount(&withReader), 1);
    InstallAccessibilityLayer(qApp, false);
}

} // namespace
