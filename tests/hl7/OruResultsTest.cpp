/*
 * Checks how INR results are read out of laboratory messages. Segments from the fixtures are
 * joined, translated into a delimiter set and passed through Read, which parses the text and hands
 * the outcome to ReadOruResults. Most of the rules sit in the table in OruCases, which OruCaseTest
 * runs once in the standard delimiters and once in another set. A case expects either a list of
 * INRs with two counts, or an error with its kind, location and part of its text. The remaining
 * tests cover single fields, escapes and the header of a refused message.
 */
#include "hl7/OruResults.h"
#include "Hl7Fixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A failed parse is passed on as well, so parser errors such as a batch trailer come back through
// TOruRead like those of the content. With no codes given, a laboratory's own code such as PTINR
// is not taken for an INR. The parsed message is a temporary that is gone once this returns, and
// the tests use the TOruRead after that.
TOruRead Read(const std::string& text, const std::vector<TInrCode>& codes = {}) {
    return ReadOruResults(ParseHl7Message(text), codes);
}

TEST(OruResults, TheStandardResultGivesEveryPartOfTheInr) {
    const TOruRead read = Read(LabResultMessage());
    ASSERT_FALSE(read.Error) << read.Error->Text;
    const TOruResults& r = read.Results;
    // The type is made of the first two components of MSH-9, so the structure ORU_R01 in the third
    // is dropped.
    EXPECT_EQ(r.MessageType, "ORU^R01");
    EXPECT_EQ(r.ControlId, "MSG00001");
    EXPECT_EQ(r.Version, "2.5.1");
    // The identifiers keep the order of the PID-3 repetitions. Each takes its number from
    // component 1, its authority from component 4 and its type from component 5.
    ASSERT_EQ(r.PatientIds.size(), 2u);
    EXPECT_EQ(r.PatientIds[0].Id, "100");
    EXPECT_EQ(r.PatientIds[0].Type, "MR");
    EXPECT_EQ(r.PatientIds[0].AssigningAuthority, "HOSP");
    EXPECT_EQ(r.PatientIds[1].Id, "555123456");
    EXPECT_EQ(r.PatientIds[1].Type, "SS");
    EXPECT_EQ(r.DateOfBirth.Year, 1950);
    EXPECT_EQ(r.DateOfBirth.Month, 3);
    EXPECT_EQ(r.DateOfBirth.Day, 12);
    ASSERT_EQ(r.Inrs.size(), 1u);
    const TInrResult& inr = r.Inrs[0];
    EXPECT_EQ(inr.Code, "6301-6");
    EXPECT_EQ(inr.CodingSystem, "LN");
    // The value is kept both as text and as a number, so the digits the laboratory sent are not
    // lost to rounding or formatting.
    EXPECT_EQ(inr.ValueText, "2.4");
    EXPECT_DOUBLE_EQ(inr.Value, 2.4);
    EXPECT_EQ(inr.Units, "{INR}");
    EXPECT_EQ(inr.ReferenceRange, "0.8-1.2");
    EXPECT_EQ(inr.AbnormalFlags, std::vector<std::string>{"H"});
    // OBX-14 says 08:15 and OBR-7 says 08:00. The time of the observation itself wins.
    EXPECT_EQ(inr.ObservedAt.Text, "20270104081500");
    EXPECT_EQ(inr.ObservedAt.Hour, 8);
    EXPECT_EQ(inr.ObservedAt.Minute, 15);
    EXPECT_EQ(inr.PerformingLab, "MAIN CLINICAL LABORATORY");
    // The number comes from OBR-3, the filler's, without its second component LAB. The placer
    // number PLC123 in OBR-2 is used when OBR-3 is empty.
    EXPECT_EQ(inr.OrderNumber, "FIL456");
    EXPECT_EQ(inr.Status, TResultStatus::Final);
    EXPECT_EQ(inr.Obx, 1u);
    EXPECT_EQ(inr.Obr, 1u);
}

// One INR as the case expects it.
struct TInrExpected {
    std::string Value;
    // The time as sent, with no padding: an order dated "20270102" is expected as those eight
    // digits.
    std::string ObservedAt;
    // Empty when neither OBR-3 nor OBR-2 has a number, which is not an error.
    std::string Order;
    // Written in standard delimiters, since the test translates it into the set in use. The other
    // texts here are compared as they stand.
    std::string Lab;
    TResultStatus Status = TResultStatus::Final;
};

// When Error is set, just Error, Where and Says are checked. Otherwise Inrs, Other and NotFinal
// are, and an empty Inrs means that the message reads without giving an INR. The cases fill these
// members by position, so a new one belongs at the end, with a default, or the values of existing
// cases shift.
struct TOruCase {
    const char* Name;
    std::vector<std::string> Segments;
    std::vector<TInrExpected> Inrs = {}; // when the message reads
    std::optional<THl7ErrorKind> Error = std::nullopt;
    // Compared exactly, even when empty: an unreadable segment is expected to have no location.
    // The first segment of a kind has no index, a later one does, as in "OBX[2]-5".
    std::string Where = {}; // the error's location, "PID-3"
    // Searched for in the error text, so an empty string matches whatever the text says.
    std::string Says = {};  // part of the error's text
    // Observations whose code is not an INR code. They are counted and do not stop the message.
    std::size_t Other = 0;
    // INRs passed over because of their status, such as P or X. They are missing from Inrs.
    std::size_t NotFinal = 0;
    // The clinic's own codes, each with its coding system, to be read as INRs in addition to the
    // known ones.
    std::vector<TInrCode> Codes = {};
};

// An empty type leaves MSH-9 blank, which is how the case of a missing type is made.
std::string Msh(std::string type = "ORU^R01^ORU_R01", std::string version = "2.5.1") {
    return Hl7Segment("MSH", LabMsh(std::move(type), std::move(version)));
}
const std::string kPidSegment = Hl7Segment("PID", LabPid());
const std::string kObrSegment = Hl7Segment("OBR", LabObr());
std::string Obx(std::map<int, std::string> fields) {
    return Hl7Segment("OBX", std::move(fields));
}

// What LabObx under LabObr must give, with the status left at Final. Cases that change something
// without effect on the result, such as the units or the form of the value, expect this one.
const TInrExpected kStandardInr{"2.4", "20270104081500", "FIL456", "MAIN CLINICAL LABORATORY"};

// Besides single faults, the cases fix which check comes first. A wrong message type is reported
// before an unreadable segment, so "ADT^A01" followed by "pid|1" is an unsupported type. The
// status is looked at before the value: a cancelled OBX with an empty OBX-5 is passed over, while
// a final one is a missing field. The order's time replaces OBX-14 just when that is empty. A
// malformed OBX-14 is an error even if OBR-7 is good.
std::vector<TOruCase> OruCases() {
    using K = THl7ErrorKind;
    // In the case with several orders, the second INR has no OBX-14 or OBX-23 and its order no
    // OBR-3, so it takes the time from OBR-7, PLC777 from OBR-2 and no laboratory. The third finds
    // its laboratory in the second component of OBX-15. Text in a case must avoid the characters !
    // @ % ? and :, because they are delimiters when the case runs in the other set.
    std::vector<TOruCase> cases = {
        {"standard", {Msh(), kPidSegment, kObrSegment, Obx(LabObx())}, {kStandardInr}},
        {"version_2_3_without_structure",
         {Msh("ORU^R01", "2.3"), kPidSegment, kObrSegment, Obx(LabObx())},
         {kStandardInr}},
        {"version_with_components",
         {Msh("ORU^R01", "2.4^USA"), kPidSegment, kObrSegment, Obx(LabObx())},
         {kStandardInr}},
        {"escapes_in_values",
         {Msh(), Hl7Segment("PID", With(LabPid(), 3, "A\\F\\100^^^^MR")), kObrSegment,
          Obx(With(LabObx(), 23, "SMITH \\T\\ JONES\\S\\LAB"))},
         {{"2.4", "20270104081500", "FIL456", "SMITH & JONES^LAB"}}},
        {"repeated_obx_with_other_observations",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx("12.1", "F", "718-7^Hemoglobin^LN"), 5, "12.1")),
          Obx(LabObx("2.4")), "NTE|1||drawn late", Obx(LabObx("3.1", "F", "34714-6^INR in Blood^LN")),
          Obx(LabObx("11.2", "F", "5902-2^Prothrombin time^LN"))},
         {kStandardInr, {"3.1", "20270104081500", "FIL456", "MAIN CLINICAL LABORATORY"}},
         std::nullopt,
         "",
         "",
         2},
        {"several_orders_each_with_its_own_time_and_number",
         {Msh(), kPidSegment, Hl7Segment("ORC", {{1, "RE"}}), kObrSegment, Obx(LabObx("2.4")),
          Hl7Segment("OBR", LabObr("PLC777", "", "20270103120000")),
          Obx(With(With(LabObx("1.9"), 14, ""), 23, "")), Hl7Segment("OBR", LabObr("", "", "20270102")),
          Obx(With(With(With(LabObx("2.0"), 14, ""), 23, ""), 15, "POC^Clinic meter"))},
         {kStandardInr, {"1.9", "20270103120000", "PLC777", ""}, {"2.0", "20270102", "", "Clinic meter"}}},
        {"corrected_result",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.6", "C"))},
         {{"2.6", "20270104081500", "FIL456", "MAIN CLINICAL LABORATORY", TResultStatus::Corrected}}},
        {"preliminary_and_cancelled_passed_over",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", "P")), Obx(LabObx("", "X")), Obx(LabObx("2.4"))},
         {kStandardInr},
         std::nullopt,
         "",
         "",
         0,
         2},
        {"only_a_non_inr_observation",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("13.2", "F", "5902-2^PT^LN"))},
         {},
         std::nullopt,
         "",
         "",
         1},
        {"inr_under_its_alternate_code",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", "F", "INR^INR^99LAB^6301-6^INR^LN"))},
         {kStandardInr}},
        {"inr_code_without_a_coding_system",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", "F", "6301-6"))},
         {kStandardInr}},
        {"loinc_code_of_another_system_is_not_an_inr",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", "F", "6301-6^Local^L"))},
         {},
         std::nullopt,
         "",
         "",
         1},
        {"clinic_code_mapped",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", "F", "PTINR^INR^L"))},
         {kStandardInr},
         std::nullopt,
         "",
         "",
         0,
         0,
         {{"PTINR", "L"}}},
        {"clinic_code_not_mapped",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", "F", "PTINR^INR^L"))},
         {},
         std::nullopt,
         "",
         "",
         1},
        {"structured_numeric_plain",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx("^2.4"), 2, "SN"))},
         {kStandardInr}},
        {"structured_numeric_equals",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx("=^2.4"), 2, "SN"))},
         {kStandardInr}},
        {"explicit_null_units_read_empty",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx("2.4"), 6, "\"\""))},
         {kStandardInr}},
        {"blanks_around_the_value", {Msh(), kPidSegment, kObrSegment, Obx(LabObx(" 2.4 "))}, {kStandardInr}},

        // Rejections (AR).
        {"not_oru",
         {Msh("ADT^A01^ADT_A01"), kPidSegment},
         {},
         K::UnsupportedMessageType,
         "MSH-9.1",
         "ADT^A01"},
        {"oru_of_another_event", {Msh("ORU^R30"), kPidSegment}, {}, K::UnsupportedEvent, "MSH-9.2", "R30"},
        {"empty_type", {Msh(""), kPidSegment}, {}, K::UnsupportedMessageType, "MSH-9", "empty"},
        {"version_2_2",
         {Msh("ORU^R01", "2.2"), kPidSegment},
         {},
         K::UnsupportedVersion,
         "MSH-12",
         "2.3 to 2.5.1"},
        {"version_2_6", {Msh("ORU^R01", "2.6"), kPidSegment}, {}, K::UnsupportedVersion, "MSH-12", "\"2.6\""},
        {"batch_trailer",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx()), "BTS|1"},
         {},
         K::Batch,
         "BTS",
         "batch"},
        {"not_oru_wins_over_a_bad_segment",
         {Msh("ADT^A01"), "pid|1"},
         {},
         K::UnsupportedMessageType,
         "MSH-9.1",
         ""},

        // Errors (AE).
        {"missing_control_id",
         {Hl7Segment("MSH", With(LabMsh(), 10, "")), kPidSegment, kObrSegment, Obx(LabObx())},
         {},
         K::MissingField,
         "MSH-10",
         "control ID"},
        {"missing_pid", {Msh(), kObrSegment, Obx(LabObx())}, {}, K::MissingField, "PID", "PID segment"},
        {"missing_pid_3",
         {Msh(), Hl7Segment("PID", With(LabPid(), 3, "")), kObrSegment, Obx(LabObx())},
         {},
         K::MissingField,
         "PID-3",
         "no identifier"},
        {"pid_3_without_an_id",
         {Msh(), Hl7Segment("PID", With(LabPid(), 3, "^^^HOSP^MR~\"\"^^^^SS")), kObrSegment, Obx(LabObx())},
         {},
         K::MissingField,
         "PID-3",
         "no identifier"},
        {"missing_date_of_birth",
         {Msh(), Hl7Segment("PID", With(LabPid(), 7, "")), kObrSegment, Obx(LabObx())},
         {},
         K::MissingField,
         "PID-7",
         "date of birth"},
        {"year_of_birth_only",
         {Msh(), Hl7Segment("PID", With(LabPid(), 7, "1950")), kObrSegment, Obx(LabObx())},
         {},
         K::DataType,
         "PID-7",
         "full date"},
        {"no_such_date_of_birth",
         {Msh(), Hl7Segment("PID", With(LabPid(), 7, "19500230")), kObrSegment, Obx(LabObx())},
         {},
         K::DataType,
         "PID-7",
         "no such date"},
        {"two_patients",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx()), Hl7Segment("PID", LabPid()), kObrSegment,
          Obx(LabObx())},
         {},
         K::SegmentSequence,
         "PID[2]",
         "one patient"},
        {"obx_before_obr",
         {Msh(), kPidSegment, Obx(LabObx()), kObrSegment},
         {},
         K::SegmentSequence,
         "OBX",
         "before any OBR"},
        {"words_for_a_value",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("see note"))},
         {},
         K::DataType,
         "OBX-5",
         "\"see note\""},
        {"decimal_comma",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2,4"))},
         {},
         K::DataType,
         "OBX-5",
         "not a number"},
        {"above_the_meter_range",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx(">^8.0"), 2, "SN"))},
         {},
         K::DataType,
         "OBX-5",
         "not a plain number"},
        {"structured_range",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx("^2^-^3"), 2, "SN"))},
         {},
         K::DataType,
         "OBX-5",
         "not a plain number"},
        {"components_in_a_numeric_value",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4^x"))},
         {},
         K::DataType,
         "OBX-5",
         "not a number"},
        {"two_values",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4~2.5"))},
         {},
         K::DataType,
         "OBX-5",
         "several"},
        {"zero", {Msh(), kPidSegment, kObrSegment, Obx(LabObx("0.0"))}, {}, K::DataType, "OBX-5", "above 0"},
        {"empty_value",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx(""))},
         {},
         K::MissingField,
         "OBX-5",
         "empty"},
        {"null_value",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("\"\""))},
         {},
         K::MissingField,
         "OBX-5",
         "empty"},
        {"second_obx_is_the_bad_one",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4")), Obx(LabObx("high"))},
         {},
         K::DataType,
         "OBX[2]-5",
         "\"high\""},
        {"missing_status",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", ""))},
         {},
         K::MissingField,
         "OBX-11",
         "result status"},
        {"no_time_anywhere",
         {Msh(), kPidSegment, Hl7Segment("OBR", LabObr("P1", "F1", "")), Obx(With(LabObx(), 14, ""))},
         {},
         K::MissingField,
         "OBX-14",
         "OBR-7"},
        {"bad_observation_time",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx(), 14, "202701041"))},
         {},
         K::DataType,
         "OBX-14",
         "not a date"},
        {"bad_order_time_used_for_the_inr",
         {Msh(), kPidSegment, Hl7Segment("OBR", LabObr("P1", "F1", "2027-01-04")),
          Obx(With(LabObx(), 14, ""))},
         {},
         K::DataType,
         "OBR-7",
         "full date"},
        {"missing_observation_identifier",
         {Msh(), kPidSegment, kObrSegment, Obx(LabObx("2.4", "F", ""))},
         {},
         K::MissingField,
         "OBX-3",
         "observation identifier"},
        {"unclosed_escape_in_the_lab",
         {Msh(), kPidSegment, kObrSegment, Obx(With(LabObx(), 23, "MAIN\\LAB"))},
         {},
         K::DataType,
         "OBX-23.1",
         "not closed"},
        {"order_number_at_the_bound",
         {Msh(), kPidSegment, Hl7Segment("OBR", LabObr("", std::string(kMaxHl7ValueBytes, '7'))),
          Obx(LabObx())},
         {{"2.4", "20270104081500", std::string(kMaxHl7ValueBytes, '7'), "MAIN CLINICAL LABORATORY"}}},
        {"order_number_past_the_bound",
         {Msh(), kPidSegment, Hl7Segment("OBR", LabObr("", std::string(kMaxHl7ValueBytes + 1, '7'))),
          Obx(LabObx())},
         {},
         K::DataType,
         "OBR-3.1",
         "longer than 256"},
        {"escaped_lab_past_the_bound",
         {Msh(), kPidSegment, kObrSegment,
          Obx(With(LabObx(), 23, std::string(kMaxHl7ValueBytes, 'L') + "\\T\\"))},
         {},
         K::DataType,
         "OBX-23.1",
         "longer than 256"},
        {"unreadable_segment_after_the_header",
         {Msh(), kPidSegment, "OB|1"},
         {},
         K::SegmentSequence,
         "",
         "segment 3"},
    };
    // At the length bound, an order number of 256 sevens is read and one of 257 is refused. The
    // laboratory name of 256 letters followed by an escape comes to 257 characters once the escape
    // is read as one, and is refused too.
    return cases;
}

struct TDelimiterSet {
    const char* Name;
    std::string Five;
};

// Each parameter pairs a case with a delimiter set, so a rule that holds just for the standard
// characters fails under the other set.
class OruCaseTest : public testing::TestWithParam<std::tuple<TOruCase, TDelimiterSet>> {};

TEST_P(OruCaseTest, ReadsTheInrsOrSaysWhatIsWrong) {
    const TOruCase& c = std::get<0>(GetParam());
    // The whole message is translated, including escapes inside values: "\\T\\" becomes "?T?" in
    // the second set.
    const std::string text = InDelimiters(Hl7Join(c.Segments), std::get<1>(GetParam()).Five);
    const TOruRead read = Read(text, c.Codes);
    if (c.Error) {
        // A message that reads by mistake stops here, before Error is dereferenced, and the count
        // of INRs shows how far it got.
        ASSERT_TRUE(read.Error) << "no error; " << read.Results.Inrs.size() << " INRs";
        EXPECT_EQ(read.Error->Kind, *c.Error) << read.Error->Text;
        EXPECT_EQ(LocationText(read.Error->Where), c.Where) << read.Error->Text;
        // Says is not translated, so "ADT^A01" must be found in both sets: the error text writes
        // the type with '^' whatever the sender uses.
        EXPECT_NE(read.Error->Text.find(c.Says), std::string::npos) << read.Error->Text;
        return;
    }
    ASSERT_FALSE(read.Error) << read.Error->Text;
    // The sizes must match before the loop, which uses the same index for both lists.
    ASSERT_EQ(read.Results.Inrs.size(), c.Inrs.size());
    for (std::size_t i = 0; i < c.Inrs.size(); ++i) {
        const TInrResult& got = read.Results.Inrs[i];
        EXPECT_EQ(got.ValueText, c.Inrs[i].Value) << i;
        EXPECT_EQ(got.ObservedAt.Text, c.Inrs[i].ObservedAt) << i;
        EXPECT_EQ(got.OrderNumber, c.Inrs[i].Order) << i;
        // Escaped delimiters read as the message's own characters.
        EXPECT_EQ(got.PerformingLab, InDelimiters(c.Inrs[i].Lab, std::get<1>(GetParam()).Five)) << i;
        EXPECT_EQ(got.Status, c.Inrs[i].Status) << i;
    }
    // Checked in each case that reads. A case that leaves the counts at 0 thereby also says that
    // nothing was passed over.
    EXPECT_EQ(read.Results.OtherObservations, c.Other);
    EXPECT_EQ(read.Results.InrsNotFinal, c.NotFinal);
}

INSTANTIATE_TEST_SUITE_P(Messages, OruCaseTest,
                         testing::Combine(testing::ValuesIn(OruCases()),
                                          testing::Values(TDelimiterSet{"standard", "|^~\\&"},
                                                          TDelimiterSet{"own", "!@%?:"})),
                         [](const auto& info) {
                             // Case and set are joined into names such as "zero_own". Both parts
                             // may hold just letters, digits and underscores, and no two cases may
                             // share a name.
                             return std::string(std::get<0>(info.param).Name) + "_" +
                                    std::get<1>(info.param).Name;
                         });

TEST(OruResults, EscapedDelimitersAreReadInTheMessagesOwnSet) {
    // '!' is this sender's field separator: "\F\" in its message means '!', and a '|' is text.
    const std::string text = InDelimiters(LabResultMessage(), "!@%?:");
    std::string withLab = text;
    const std::string lab = "MAIN CLINICAL LABORATORY";
    // The name goes in after the translation, so it is already in the sender's own set. Put in
    // before, its '|' would have turned into '!' and split the field. Here "?F?" reads as '!' and
    // "?S?" as '@', which gives "A|B!C@D". The search finds the old name because it contains no
    // delimiter and was left unchanged.
    withLab.replace(withLab.find(lab), lab.size(), "A|B?F?C?S?D");
    const TOruRead read = Read(withLab);
    ASSERT_FALSE(read.Error) << read.Error->Text;
    ASSERT_EQ(read.Results.Inrs.size(), 1u);
    EXPECT_EQ(read.Results.Inrs[0].PerformingLab, "A|B!C@D");
}

// The PID is missing, so the content is refused. The control ID and type must be filled in all the
// same, because an answer has to name the message it refuses.
TEST(OruResults, TheHeaderIsReadEvenWhenTheContentIsWrong) {
    const TOruRead read = Read(Hl7Join({Msh(), kObrSegment, Obx(LabObx())}));
    ASSERT_TRUE(read.Error);
    EXPECT_EQ(read.Results.ControlId, "MSG00001");
    EXPECT_EQ(read.Results.MessageType, "ORU^R01");
}

} // namespace
