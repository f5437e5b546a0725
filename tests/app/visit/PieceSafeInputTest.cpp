// Fields whose text becomes a piece refuse "^" and "|", typed or pasted, and say why.
#include "app/visit/PieceSafeInput.h"
#include "app/logic/visit/PieceSafeText.h"
#include "gui/GuiHarness.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Attaches the delimiter filter to a line edit and a memo and checks that "^" and "|" vanish while
// the rest of the text stays. Typing, inserting and pasting are each tried, because text can enter
// without a key press.
TEST(PieceSafeInput, TypedAndPastedDelimitersAreDropped) {
    EnsureGuiApplication();
    QLineEdit field;
    field.setToolTip(QStringLiteral("Lab location"));
    RefusePieceDelimiters(&field);
    EXPECT_TRUE(field.toolTip().contains(visit::kPieceDelimiterHint));
    QTest::keyClicks(&field, QStringLiteral("Main^ Lab|"));
    EXPECT_EQ(field.text(), QStringLiteral("Main Lab"));
    // The insertion goes after "Main". Of the four characters only "St" survives, so the caret
    // must end at 4 + 2 = 6, not 8.
    field.setCursorPosition(4);
    field.insert(QStringLiteral("|St^"));
    EXPECT_EQ(field.text(), QStringLiteral("MainSt Lab"));
    EXPECT_EQ(field.cursorPosition(), 6);

    QPlainTextEdit memo;
    RefusePieceDelimiters(&memo);
    QTest::keyClicks(&memo, QStringLiteral("dose ^held"));
    // The line break must survive the paste; only the delimiter is removed.
    QApplication::clipboard()->setText(QStringLiteral("\nnext|week"));
    memo.paste();
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("dose held\nnextweek"));
    EXPECT_EQ(memo.textCursor().position(), int(memo.toPlainText().size()));
}

} // namespace
