/*
 * Runs HL7 messages through parsing and result reading, turns the outcome into an acknowledgement
 * and compares the text that would be sent back. The helpers fix the control ID and the time, so
 * whole replies can be compared character by character. The parsed message supplies the
 * delimiters, addresses, version and message ID of the reply, while the optional error decides the
 * code and whether an ERR segment follows. The last tests skip result reading and give the error
 * directly, to check escaping, length and the choice of code.
 */
#include "hl7/Acknowledgement.h"
#include "Hl7Fixtures.h"
#include "hl7/Hl7Escape.h"
#include "hl7/OruResults.h"

#include <gtest/gtest.h>

namespace {

// The code is derived from the error and not passed in, so the two cannot disagree.
TAckFields Answer(const std::optional<THl7Error>& error) {
    TAckFields fields;
    fields.Code = ChooseAckCode(error);
    fields.ControlId = "ACK0001";
    fields.Timestamp = "20270104093005";
    fields.Error = error;
    return fields;
}

// The parsed message is used even when parsing failed, because the reply still needs whatever
// header could be read.
std::string AckFor(const std::string& text) {
    const THl7ParseResult parsed = ParseHl7Message(text);
    return BuildAck(parsed.Message, Answer(ReadOruResults(parsed).Error));
}

TEST(Acknowledgement, AStoredResultIsAcceptedWithTheSenderAndReceiverSwapped) {
    // LAB and MAINLAB end up as the receiver. MSA-2 repeats the sender's ID MSG00001, while
    // ACK0001 is the reply's own; without an error there is no ERR segment.
    EXPECT_EQ(AckFor(LabResultMessage()),
              "MSH|^~\\&|TAVREL|CLINIC|LAB|MAINLAB|20270104093005||ACK^R01^ACK|ACK0001|"
              "P|2.5.1\rMSA|AA|MSG00001\r");
}

TEST(Acknowledgement, AnErrorIsNamedInMsaAndErrInTheMessagesDelimiters) {
    const std::string message =
        InDelimiters(Hl7Join({Hl7Segment("MSH", LabMsh()), Hl7Segment("PID", With(LabPid(), 3, "")),
                              Hl7Segment("OBR", LabObr()), Hl7Segment("OBX", LabObx())}),
                     "!@%?:");
    // PID@1@3 reads as segment, occurrence and field: the first PID, field 3. The text stands in
    // both MSA-3 and ERR-8.
    EXPECT_EQ(AckFor(message),
              "MSH!@%?:!TAVREL!CLINIC!LAB!MAINLAB!20270104093005!!ACK@R01@ACK!ACK0001!P!2.5.1\r"
              "MSA!AE!MSG00001!PID-3 (patient identifier list) holds no identifier\r"
              "ERR!!PID@1@3!101@Required field missing@HL70357!E!!!!"
              "PID-3 (patient identifier list) holds no identifier\r");
}

TEST(Acknowledgement, EarlierVersionsCarryTheErrorInErr1) {
    const std::string message =
        Hl7Join({Hl7Segment("MSH", LabMsh("ORU^R01", "2.3")), Hl7Segment("PID", LabPid()),
                 Hl7Segment("OBR", LabObr()), Hl7Segment("OBX", LabObx("see note"))});
    // For 2.3 the message type has no third component. Place and code share ERR-1, the code's
    // parts being joined by the subcomponent delimiter, and the text appears only in MSA-3.
    EXPECT_EQ(AckFor(message), "MSH|^~\\&|TAVREL|CLINIC|LAB|MAINLAB|20270104093005||ACK^R01|ACK0001|P|2.3\r"
                               "MSA|AE|MSG00001|OBX-5 (value) of the INR is not a number: \"see note\"\r"
                               "ERR|OBX^1^5^102&Data type error&HL70357\r");
}

TEST(Acknowledgement, AMessageOfAnotherTypeIsRejected) {
    const std::string ack = AckFor(Hl7Join({Hl7Segment("MSH", LabMsh("ADT^A01^ADT_A01", "2.4"))}));
    EXPECT_NE(ack.find("|ACK^A01^ACK|"), std::string::npos) << ack;
    // The caret of the quoted type is data here, so ADT^A01 is written as ADT\S\A01 and cannot
    // split the field.
    EXPECT_NE(ack.find("\rMSA|AR|MSG00001|MSH-9.1 message type \"ADT\\S\\A01\" is not accepted"),
              std::string::npos)
        << ack;
    // Version 2.4 still gets the ERR-1 form; the 2.5.1 replies above use the separate fields.
    EXPECT_NE(ack.find("\rERR|MSH^1^9^200&Unsupported message type&HL70357\r"), std::string::npos) << ack;
}

TEST(Acknowledgement, AMessageWithoutAHeaderIsRejectedInTheStandardDelimiters) {
    const std::string ack = AckFor("BHS|^~\\&|LAB\rMSH|^~\\&|LAB\r");
    // The text starts with BHS, so the MSH after it is not used even though it names LAB.
    // Addresses and MSA-2 stay empty, and the version falls back to 2.5.1.
    EXPECT_EQ(ack, "MSH|^~\\&|||||20270104093005||ACK|ACK0001|P|2.5.1\r"
                   "MSA|AR||batches (FHS/BHS) are not accepted: send one message per frame\r"
                   "ERR||BHS^1|200^Unsupported message type^HL70357|E||||"
                   "batches (FHS/BHS) are not accepted: send one message per frame\r");
}

TEST(Acknowledgement, TextsAreEscapedAndMsa3IsCutAtItsLength) {
    THl7ParseResult parsed = ParseHl7Message(LabResultMessage());
    // The text is 82 characters long: 70 times x, then 12 that include all five delimiters, so a
    // cut near the end falls among characters that need escaping.
    TAckFields fields = Answer(THl7Error{THl7ErrorKind::UnknownKey, std::string(70, 'x') + " A|B^C&D~E\\F",
                                         THl7Location{"PID", 1, 3, 0}});
    ASSERT_EQ(fields.Code, TAckCode::Error);
    const std::string ack = BuildAck(parsed.Message, fields);
    // The acknowledgement reads back with the same parser: the texts come back as they were.
    const THl7ParseResult back = ParseHl7Message(ack);
    ASSERT_FALSE(back.Error) << back.Error->Text;
    // Segments count from 0 and fields from 1: MSH is 0, MSA 1 and ERR 2.
    ASSERT_EQ(back.Message.SegmentCount(), 3u);
    const THl7Text msa3 = Hl7Unescape(back.Message.Field(1, 3), back.Message.Delimiters());
    // The unescaped field equals a plain prefix of the text, so the limit applies to characters
    // before escaping. Cutting the escaped form could leave half a sequence.
    EXPECT_EQ(msa3.Text, fields.Error->Text.substr(0, kAckTextLength));
    const THl7Text err8 = Hl7Unescape(back.Message.Field(2, 8), back.Message.Delimiters());
    EXPECT_EQ(err8.Text, fields.Error->Text);
    EXPECT_EQ(back.Message.Raw(2, 3, 1, 1), "204");
}

TEST(Acknowledgement, TheCodeFollowsTheKindOfError) {
    EXPECT_EQ(ChooseAckCode(std::nullopt), TAckCode::Accept);
    for (const THl7ErrorKind kind :
         {THl7ErrorKind::NoHeader, THl7ErrorKind::Batch, THl7ErrorKind::UnsupportedMessageType,
          THl7ErrorKind::UnsupportedEvent, THl7ErrorKind::UnsupportedVersion})
        EXPECT_EQ(ChooseAckCode(THl7Error{kind, "", {}}), TAckCode::Reject) << static_cast<int>(kind);
    // Errors in the content of an otherwise acceptable message give AE, and so does an internal
    // error; the kinds above concern the header, type or version and give AR.
    for (const THl7ErrorKind kind :
         {THl7ErrorKind::SegmentSequence, THl7ErrorKind::MissingField, THl7ErrorKind::DataType,
          THl7ErrorKind::UnknownKey, THl7ErrorKind::InternalError})
        EXPECT_EQ(ChooseAckCode(THl7Error{kind, "", {}}), TAckCode::Error) << static_cast<int>(kind);
    EXPECT_EQ(AckCodeText(TAckCode::Accept), "AA");
    EXPECT_EQ(AckCodeText(TAckCode::Error), "AE");
    EXPECT_EQ(AckCodeText(TAckCode::Reject), "AR");
}

} // namespace
