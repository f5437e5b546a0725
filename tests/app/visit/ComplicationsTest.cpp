// The complication code counted by the boxes' clicks, and the complication text.
#include "app/logic/visit/Complications.h"

#include <gtest/gtest.h>

using namespace visit;

namespace {

using B = TComplicationBox;

// Thrombotic counts in the hundreds, MinorBleeding in the tens, and Death and Hospitalization
// share the units, which is why 111 becomes 112 when the second of them is checked.
TEST(ComplicationCode, EachDigitCountsItsKindOfBox) {
    int code = 0;
    // Feeds each result's code into the next click, so the order of the calls below matters. What
    // it returns is the new state for the comment box, or nullopt to leave that box alone.
    const auto click = [&](B box, bool checked, bool commentEmpty = true) {
        const TComplicationClick result = ComplicationClick(code, box, checked, commentEmpty);
        code = result.Code;
        return result.CommentChecked;
    };
    click(B::Death, true);
    click(B::MinorBleeding, true);
    EXPECT_EQ(code, 11);
    EXPECT_EQ(click(B::Thrombotic, true), std::optional<bool>(true));
    EXPECT_EQ(code, 111);
    click(B::Hospitalization, true);
    EXPECT_EQ(code, 112);
    EXPECT_EQ(click(B::Thrombotic, false, false), std::nullopt); // a comment is kept
    // The Thrombotic click left 112 - 100 = 12; these three take it through 11 and 10 to 0.
    click(B::Death, false);
    click(B::Hospitalization, false);
    click(B::MinorBleeding, false);
    EXPECT_EQ(code, 0);
    // Unchecking at 0 changes nothing (never below 0).
    click(B::Death, false);
    EXPECT_EQ(code, 0);
}

// Checking OtherBleeding checks the comment box; unchecking clears it only while the comment is
// empty. Death never touches it here, even with an empty comment.
TEST(ComplicationCode, OtherBleedingSwitchesTheComment) {
    EXPECT_EQ(ComplicationClick(0, B::OtherBleeding, true, true).CommentChecked, std::optional<bool>(true));
    EXPECT_EQ(ComplicationClick(1, B::OtherBleeding, false, true).CommentChecked, std::optional<bool>(false));
    EXPECT_EQ(ComplicationClick(1, B::OtherBleeding, false, false).CommentChecked, std::nullopt);
    EXPECT_EQ(ComplicationClick(1, B::Death, false, true).CommentChecked, std::nullopt);
}

// Each entry ends with ^, the last one included, and no selection gives empty text.
TEST(ComplicationsText, CheckedBoxesThenCommentLines) {
    TComplicationSelection s;
    EXPECT_EQ(ComplicationsText(s), QString());
    s.Death = true;
    s.Transfusion = true;
    s.OtherBleeding = true; // no entry of its own
    s.MinorBleeding = true;
    s.Thrombotic = true;
    // These lines stay out of the text until Comment is set below; then each becomes its own C:
    // entry, with the tab written as four spaces.
    s.CommentLines = {QStringLiteral("nose\tbleed"), QStringLiteral("second")};
    EXPECT_EQ(ComplicationsText(s), QStringLiteral("MB:Death^MB:Requiring transfusion of 2 or more units^"
                                                   "Minor Bleed^Thrombotic event^"));
    s.Comment = true;
    EXPECT_EQ(ComplicationsText(s), QStringLiteral("MB:Death^MB:Requiring transfusion of 2 or more units^"
                                                   "Minor Bleed^Thrombotic event^C:nose    bleed^C:second^"));
}

} // namespace
