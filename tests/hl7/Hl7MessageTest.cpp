/*
 * Checks ParseHl7Message on whole messages and Hl7Piece on single strings. Well-formed messages
 * are built with the fixtures, rewritten into another delimiter set by InDelimiters, and read back
 * through THl7Message. Segments are addressed from 0, while fields, repetitions, components and
 * subcomponents count from 1. Refused messages come from a table that gives the error kind, a part
 * of the error text and whether the header could still be read.
 */
#include "hl7/Hl7Message.h"
#include "Hl7Fixtures.h"

#include <gtest/gtest.h>

namespace {

// InDelimiters swaps characters by their position in the standard set, so Five must hold five
// different characters in that same order.
struct TDelimiterCase {
    const char* Name;
    std::string Five; // field, component, repetition, escape, subcomponent
};

class Hl7DelimiterTest : public testing::TestWithParam<TDelimiterCase> {};

TEST_P(Hl7DelimiterTest, FieldsRepetitionsComponentsAndSubcomponentsFollowTheSendersDelimiters) {
    const std::string five = GetParam().Five;
    // The message is written in standard delimiters and translated in a single pass, so a set that
    // reuses the standard characters is not translated twice: in "swapped" a '|' becomes '^' and
    // stays '^'. "ZZ1" is a segment with a name and no field at all.
    const std::string text = InDelimiters(
        Hl7Join({Hl7Segment("MSH", LabMsh()), Hl7Segment("PID", With(LabPid(), 4, "A&B^C")), "ZZ1"}), five);
    const THl7ParseResult parsed = ParseHl7Message(text);
    ASSERT_FALSE(parsed.Error) << parsed.Error->Text;
    const THl7Message& m = parsed.Message;
    EXPECT_EQ(m.Delimiters().Field, five[0]);
    EXPECT_EQ(m.Delimiters().Subcomponent, five[4]);
    ASSERT_EQ(m.SegmentCount(), 3u);
    EXPECT_EQ(m.SegmentName(0), "MSH");
    // MSH-1 is the field separator itself, MSH-2 the other four, never split.
    EXPECT_EQ(m.Field(0, 1), five.substr(0, 1));
    EXPECT_EQ(m.Raw(0, 2), five.substr(1));
    // Asking for component 2 of MSH-2 gives nothing, although the field contains the component
    // separator.
    EXPECT_EQ(m.Raw(0, 2, 1, 2), "");
    EXPECT_EQ(m.Field(0, 3), "LAB");
    EXPECT_EQ(m.Field(0, 10), "MSG00001");
    EXPECT_EQ(m.Raw(0, 9, 1, 2), "R01");
    EXPECT_EQ(m.Raw(0, 9, 1, 3), "ORU_R01");
    // PID-3 carries two repetitions, 100 with type MR and 555123456 with type SS. Repetition 3
    // below does not exist and reads as empty, not as an error.
    EXPECT_EQ(m.RepetitionCount(1, 3), 2u);
    EXPECT_EQ(m.Raw(1, 3, 2, 1), "555123456");
    EXPECT_EQ(m.Raw(1, 3, 2, 5), "SS");
    EXPECT_EQ(m.Raw(1, 3, 3, 1), "");
    EXPECT_EQ(m.Raw(1, 4, 1, 1, 2), "B");
    // Subcomponent 0 stands for the whole component, returned with its delimiters as sent, so the
    // expected text has to be translated too.
    EXPECT_EQ(m.Raw(1, 4, 1, 1, 0), InDelimiters("A&B", five));
    EXPECT_EQ(m.Raw(1, 4, 1, 2), "C");
    EXPECT_EQ(m.Raw(1, 5, 1, 2), "JANE");
    EXPECT_EQ(m.Field(1, 99), "");
    EXPECT_EQ(m.FieldCount(2), 0u);
    EXPECT_EQ(m.Field(2, 1), "");
}

// The returned names become part of the test names, which GoogleTest limits to letters, digits and
// underscores and requires to be unique.
INSTANTIATE_TEST_SUITE_P(Delimiters, Hl7DelimiterTest,
                         testing::Values(TDelimiterCase{"standard", "|^~\\&"},
                                         TDelimiterCase{"marks", "!@%?:"},
                                         TDelimiterCase{"swapped", "^|&~\\"}),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TRefusedCase {
    const char* Name;
    std::string Text;
    THl7ErrorKind Kind;
    bool HeaderRead; // the MSH is there to answer in
    const char* Says;
};

class Hl7RefusedTest : public testing::TestWithParam<TRefusedCase> {};

TEST_P(Hl7RefusedTest, SaysWhatIsWrong) {
    const THl7ParseResult parsed = ParseHl7Message(GetParam().Text);
    // This has to stop the test, since the checks below dereference Error.
    ASSERT_TRUE(parsed.Error);
    EXPECT_EQ(parsed.Error->Kind, GetParam().Kind);
    EXPECT_NE(parsed.Error->Text.find(GetParam().Says), std::string::npos) << parsed.Error->Text;
    EXPECT_EQ(parsed.Message.HasHeader(), GetParam().HeaderRead);
}

// These two lack a segment end, so each case can add its own. MSH-10 is "1" here, and the segments
// close with MSH-12 and PID-7.
const std::string kMsh = "MSH|^~\\&|LAB||TAVREL||20270104||ORU^R01|1|P|2.5.1";
const std::string kPid = "PID|1||100^^^^MR||DOE^JANE||19500312";

// HeaderRead follows from where reading stops. A fault in the first segment, such as "MSH|^~\\^"
// using '^' twice or a leading BHS, leaves no header. A fault found later, such as a BTS or a
// second MSH after a good first one, keeps it. Segments are counted from 1 in the error texts, so
// the PID after the MSH is "segment 2".
INSTANTIATE_TEST_SUITE_P(
    Messages, Hl7RefusedTest,
    testing::Values(
        TRefusedCase{"empty", "", THl7ErrorKind::NoHeader, false, "does not begin with an MSH"},
        TRefusedCase{"pid_first", kPid + "\r" + kMsh + "\r", THl7ErrorKind::NoHeader, false, "MSH"},
        TRefusedCase{"leading_line_break", "\r" + kMsh + "\r", THl7ErrorKind::NoHeader, false, "MSH"},
        TRefusedCase{"three_encoding_characters", "MSH|^~\\|LAB\r", THl7ErrorKind::NoHeader, false, "four"},
        TRefusedCase{"five_encoding_characters", "MSH|^~\\&#|LAB\r", THl7ErrorKind::NoHeader, false, "four"},
        TRefusedCase{"header_cut_short", "MSH|^~", THl7ErrorKind::NoHeader, false, "ends before"},
        TRefusedCase{"delimiter_twice", "MSH|^~\\^|LAB\r", THl7ErrorKind::NoHeader, false, "twice"},
        TRefusedCase{"letter_delimiter", "MSH|^~\\A|LAB\r", THl7ErrorKind::NoHeader, false, "letter"},
        TRefusedCase{"blank_field_separator", "MSH ^~\\& LAB\r", THl7ErrorKind::NoHeader, false, "MSH-1"},
        TRefusedCase{"file_batch", "FHS|^~\\&|LAB\rBHS|^~\\&\r" + kMsh + "\r", THl7ErrorKind::Batch, false,
                     "batches"},
        TRefusedCase{"batch_header", "BHS|^~\\&|LAB\r" + kMsh + "\r", THl7ErrorKind::Batch, false, "batches"},
        TRefusedCase{"batch_trailer_inside", kMsh + "\r" + kPid + "\rBTS|1\r", THl7ErrorKind::Batch, true,
                     "BTS"},
        TRefusedCase{"two_messages", kMsh + "\r" + kPid + "\r" + kMsh + "\r", THl7ErrorKind::Batch, true,
                     "second MSH"},
        TRefusedCase{"bare_line_feed", kMsh + "\n" + kPid + "\n", THl7ErrorKind::SegmentSequence, true,
                     "segment 1 ends with a line feed"},
        TRefusedCase{"line_feed_inside_a_field", kMsh + "\r" + "PID|1||10\n0\r",
                     THl7ErrorKind::SegmentSequence, true, "segment 2"},
        TRefusedCase{"lower_case_name", kMsh + "\rpid|1\r", THl7ErrorKind::SegmentSequence, true,
                     "\"pid|1\""},
        TRefusedCase{"long_name", kMsh + "\rPIDX|1\r", THl7ErrorKind::SegmentSequence, true, "segment 2"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Hl7SegmentEnds, CarriageReturnLineFeedPairsAndEmptySegmentsAreOneEnd) {
    for (const std::string& end : {std::string("\r"), std::string("\r\n"), std::string("\r\r\n")}) {
        // The doubled end after the PID leaves an empty segment, which must not raise the count
        // above 2.
        const THl7ParseResult parsed = ParseHl7Message(kMsh + end + kPid + end + end);
        ASSERT_FALSE(parsed.Error) << parsed.Error->Text;
        ASSERT_EQ(parsed.Message.SegmentCount(), 2u);
        // PID-7 and MSH-12 are the last fields of their segments, so a line feed left over from
        // the segment end would show up in them.
        EXPECT_EQ(parsed.Message.Field(1, 7), "19500312");
        EXPECT_EQ(parsed.Message.Field(0, 12), "2.5.1");
    }
    // The last segment needs no end at all.
    const THl7ParseResult last = ParseHl7Message(kMsh + "\r" + kPid);
    ASSERT_FALSE(last.Error);
    EXPECT_EQ(last.Message.Field(1, 7), "19500312");
}

TEST(Hl7SegmentEnds, ASegmentThatCannotBeReadKeepsTheHeaderToAnswerIn) {
    // "OB" is one character short of a segment name. The error comes from the third segment, yet
    // MSH-10 must still be readable.
    const THl7ParseResult parsed = ParseHl7Message(kMsh + "\r" + kPid + "\rOB\r");
    ASSERT_TRUE(parsed.Error);
    EXPECT_EQ(parsed.Error->Kind, THl7ErrorKind::SegmentSequence);
    ASSERT_TRUE(parsed.Message.HasHeader());
    EXPECT_EQ(parsed.Message.Field(0, 10), "1");
}

// "a^^c" has three pieces, the second of them empty. Pieces count from 1, so 0 also gives an empty
// result.
TEST(Hl7Pieces, EmptyPiecesCountAndPiecesBeyondTheLastAreEmpty) {
    EXPECT_EQ(Hl7Piece("a^^c", '^', 1), "a");
    EXPECT_EQ(Hl7Piece("a^^c", '^', 2), "");
    EXPECT_EQ(Hl7Piece("a^^c", '^', 3), "c");
    EXPECT_EQ(Hl7Piece("a^^c", '^', 4), "");
    EXPECT_EQ(Hl7Piece("a^^c", '^', 0), "");
    EXPECT_EQ(Hl7Piece("", '^', 1), "");
}

} // namespace
