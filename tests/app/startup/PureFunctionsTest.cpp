// The header, record-top and site-parameter rules, worked out without a window.
#include "app/dialogs/TfrmAboutTVL.h"
#include "app/logic/CommandLine.h"
#include "app/logic/HeaderText.h"
#include "app/logic/PendingNote.h"
#include "app/logic/RecordTop.h"
#include "app/logic/SiteParameters.h"
#include "base/MessageBox.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace app;

namespace {

// Gives a std::string, which compares directly with the const char* values in the tables and which
// GoogleTest prints as readable text when a check fails.
std::string S(const QString& text) {
    return text.toStdString();
}

} // namespace

// Nine digits are shown in groups of 3, 2 and 4; a number of another length, such as "12345", is
// shown as it came instead of being cut into wrong groups.
TEST(HeaderText, SsnAndAddressee) {
    struct Case {
        const char* Ssn;
        const char* Shown;
    } ssns[] = {{"123456789", "123-45-6789"}, {"", ""}, {"12345", "12345"}};
    for (const Case& c : ssns)
        EXPECT_EQ(S(FormatSsn(QString::fromLatin1(c.Ssn))), c.Shown) << c.Ssn;

    // The name is split at its first comma and turned round, so "DOE,JOHN Q,JR" becomes "JOHN Q,JR
    // DOE". M and F choose the title and another sex gives none. Without a comma the given name is
    // empty, which leaves the two blanks in "Mr.  NOCOMMA".
    struct Name {
        const char* Patient;
        const char* Sex;
        const char* Addressee;
    } names[] = {
        {"DOE,JOHN Q", "M", "Mr. JOHN Q DOE"},
        {"ROE,JANE", "F", "Ms. JANE ROE"},
        {"SMITH,PAT", "U", "PAT SMITH"},
        {"NOCOMMA", "M", "Mr.  NOCOMMA"},
        {"DOE,JOHN Q,JR", "M", "Mr. JOHN Q,JR DOE"},
    };
    for (const Name& n : names)
        EXPECT_EQ(S(LetterAddresseeOf(QString::fromLatin1(n.Patient), QString::fromLatin1(n.Sex))),
                  n.Addressee)
            << n.Patient;
}

// The reply holds three street lines, city, state and postal code, then the bad-address flag in
// piece 7 and a marker in piece 8. In the last two rows "1" and ".121" set both flags, while "0"
// and ".12" set neither.
TEST(HeaderText, AddressLinesCloseTheirGaps) {
    struct Case {
        const char* Reply;
        const char* Street1;
        const char* Street2;
        const char* Street3;
        const char* City;
        bool Bad;
        bool Temporary;
    } cases[] = {
        {"1 MAIN ST^APT 2^BLDG C^SPRINGFIELD^IL^62701", "1 MAIN ST ", "APT 2 ", "BLDG C ",
         "SPRINGFIELD,  IL  62701 ", false, false},
        // street lines 2 and 3 empty: the city line moves up into line 2
        {"1 MAIN ST^^^SPRINGFIELD^IL^62701", "1 MAIN ST ", "SPRINGFIELD,  IL  62701 ", "", "", false, false},
        // only line 2 empty: line 3 moves up
        {"1 MAIN ST^^BLDG C^SPRINGFIELD^IL^62701", "1 MAIN ST ", "BLDG C ", "", "SPRINGFIELD,  IL  62701 ",
         false, false},
        // nothing at all: the city line stays empty and so does line 2
        {"", " ", "", "", "", false, false},
        {"1 MAIN ST^^^X^Y^Z^1^.121", "1 MAIN ST ", "X,  Y  Z ", "", "", true, true},
        {"1 MAIN ST^^^X^Y^Z^0^.12", "1 MAIN ST ", "X,  Y  Z ", "", "", false, false},
    };
    // The expected texts include the blank that ends each filled line. An empty reply still leaves
    // that single blank in Street1, so a test for an empty address cannot rely on isEmpty() there.
    for (const Case& c : cases) {
        const AddressLines lines = AddressLinesFrom(QString::fromLatin1(c.Reply));
        EXPECT_EQ(S(lines.Street1), c.Street1) << c.Reply;
        EXPECT_EQ(S(lines.Street2), c.Street2) << c.Reply;
        EXPECT_EQ(S(lines.Street3), c.Street3) << c.Reply;
        EXPECT_EQ(S(lines.City), c.City) << c.Reply;
        EXPECT_EQ(lines.BadAddress, c.Bad) << c.Reply;
        EXPECT_EQ(lines.Temporary, c.Temporary) << c.Reply;
    }
}

TEST(HeaderText, PhonesAndHct) {
    // The home number is piece 1 and the work number piece 2. A missing piece keeps its label, so
    // the text ends in two blanks: the one after the colon and the closing one.
    EXPECT_EQ(S(HomePhoneText(QStringLiteral("555-0100^555-0199"))), "Home Phone: 555-0100 ");
    EXPECT_EQ(S(WorkPhoneText(QStringLiteral("555-0100^555-0199"))), "Work Phone: 555-0199 ");
    EXPECT_EQ(S(WorkPhoneText(QStringLiteral("555-0100"))), "Work Phone:  ");

    // The third piece names the test. "Hemoglobin" or "hgb" within it, in the letter cases shown
    // here, switches the title to Hgb; an empty reply falls back to HCT.
    struct Case {
        const char* Reply;
        const char* Title;
        bool Hgb;
    } cases[] = {
        {"41.5^12/01/2025^HCT", "Last HCT", false},
        {"13.1^12/01/2025^Hemoglobin A", "Last Hgb", true},
        {"13.1^12/01/2025^blood hgb", "Last Hgb", true},
        {"", "Last HCT", false},
    };
    for (const Case& c : cases) {
        const HctBox box = HctBoxFrom(QString::fromLatin1(c.Reply));
        EXPECT_EQ(S(box.Title), c.Title) << c.Reply;
        EXPECT_EQ(box.IsHgb, c.Hgb) << c.Reply;
    }
}

// The texts are compared to the last character: both permission lines end in a blank, the
// agreement lines do not.
TEST(HeaderText, PermissionAndAgreementLines) {
    EXPECT_EQ(S(MessagePermissionText(true)), "OK to leave anticoag information on answering machine. ");
    EXPECT_EQ(S(MessagePermissionText(false)),
              "Pt has not given permission to leave anticoag messages on answering machine. ");
    EXPECT_EQ(S(AgreementText(true)), "Pt has a signed agreement.");
    EXPECT_EQ(S(AgreementText(false)), "NO signed agreement");
}

// The reason is trimmed before the line break is added, so its trailing blank does not show.
// Without a reason the colon gives way to a full stop, and the advice to sign follows in both
// cases.
TEST(PendingNote, FailureTextNamesTheReasonAndWhatToDo) {
    const QString withReason = PendingNoteNotFiledText(QStringLiteral("Signature code is not valid. "));
    EXPECT_EQ(S(withReason), "The progress note could not be filed:\r\nSignature code is not valid.\r\n\r\n"
                             "The note is not signed; please sign it in Nuvrel.");
    EXPECT_EQ(
        S(PendingNoteNotFiledText({})),
        "The progress note could not be filed.\r\n\r\nThe note is not signed; please sign it in Nuvrel.");
}

TEST(CommandLine, PatientSwitch) {
    // The last literal is split after \x01 on purpose: a hex escape takes in all hex digits that
    // follow, so an unbroken "\x01ABC" would be read as a single escape instead of a control
    // character and three letters.
    struct Case {
        QStringList Arguments;
        const char* Patient;
    } cases[] = {
        {{QStringLiteral("S=host"), QStringLiteral("P=9200")}, ""},
        {{QStringLiteral("D=100")}, "100"},
        {{QStringLiteral("d=100"), QStringLiteral("D=102")}, "102"}, // the last one wins, any case
        {{QStringLiteral("D=100=extra")}, "100"},                    // up to a second "="
        {{QStringLiteral("DEBUG"), QStringLiteral("DD=5")}, ""},     // not the D switch
        {{QStringLiteral("D=\x01"
                         "ABC")},
         "ABC"}, // control characters dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(PatientIdFromArguments(c.Arguments)), c.Patient) << S(c.Arguments.join(u' '));
}

// The date ends at the first "@" or blank and is otherwise copied as it stands, without padding or
// a change of the year: "1/2/2019 10:30" gives "1/2/2019".
TEST(CommandLine, EntryDateFromVisitDate) {
    struct Case {
        const char* Piece;
        const char* EntryDate;
    } cases[] = {{"12/20/19", "12/20/19"},
                 {"12/20/19@1030", "12/20/19"},
                 {"12/20/2019", "12/20/2019"},
                 {"1/2/2019 10:30", "1/2/2019"},
                 {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(S(EntryDateFrom(QString::fromLatin1(c.Piece))), c.EntryDate) << c.Piece;
}

// Line breaks become "^" so that a text fits into one reply, and separators left over at the end
// are dropped: "a", "b" and a final break give "a^b". Trailing blanks shrink to one. The tab after
// one character becomes seven blanks, reaching column 8.
TEST(RecordTop, JoinLinesForPiece) {
    struct Case {
        const char* Text;
        const char* Joined;
    } cases[] = {
        {"a\r\nb\r\n", "a^b"},
        {"a\r\n\r\nc", "a^^c"}, // an empty middle line stays an empty piece
        {"a\tb", "a       b"},  // cleaned: tab to the next multiple of 8
        {"", ""},
        {"only^^", "only"},
        {"ends   ", "ends "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(JoinLinesForPiece(QString::fromLatin1(c.Text))), c.Joined) << c.Text;
}

// The first piece is a flag and is skipped. Reading then ends at the first empty piece, so "line
// three" after the gap is not returned.
TEST(RecordTop, TextLinesStopAtTheFirstEmptyPiece) {
    EXPECT_EQ(TextLinesOfPiece(QStringLiteral("x^line one^^line three")),
              QStringList{QStringLiteral("line one")});
    EXPECT_EQ(TextLinesOfPiece(QStringLiteral("1^a^b")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(TextLinesOfPiece(QStringLiteral("1")).isEmpty());
    // The digits 1 to 5 stand for Monday to Friday. The names after Monday carry their own leading
    // blank, so a list that does not begin with Monday starts with one: "24" gives " Tues Thur".
    EXPECT_EQ(S(NoDrawTextFor(QStringLiteral("24"))), " Tues Thur");
    EXPECT_EQ(S(NoDrawTextFor(QStringLiteral("12345"))), "Mon Tues Wed Thur Fri");
    EXPECT_EQ(S(NoDrawTextFor(QString())), "");
}

// The six lines are read from the last to the first: bridging, reminder, the record line, people,
// risks and special instructions. A lock found on the record line ends the reading, so what comes
// before it in the reply stays empty.
TEST(RecordTop, ReadsSixLinesAndStopsAtALock) {
    const QStringList reply = {
        QStringLiteral("0^Call daughter first^Uses pill box"),
        QStringLiteral("0^Fall risk"),
        QStringLiteral("0^ANN DOE^BOB DOE"),
        QStringLiteral(
            "100^2.0-3.0^A Fib=I48.91^12/24/2025@10:30^01/05/2024^Indefinite^indefinite^Y^01/10/2024^1^2^1^"
            "TEMPSAVE^0^^^^12/21/2025^^^24"),
        QStringLiteral("0^Check CBC^next visit"),
        QStringLiteral("1^Bridge with enoxaparin"),
    };
    const RecordTopLoad top = ReadRecordTop(reply);
    EXPECT_TRUE(top.BridgingEligible);
    EXPECT_EQ(top.BridgingComments, QStringList{QStringLiteral("Bridge with enoxaparin")});
    // The flag in the first piece is dropped and the other pieces are joined with a blank before
    // each, which is where the leading blank comes from.
    EXPECT_EQ(S(top.ReminderJoined), " Check CBC next visit");
    EXPECT_EQ(S(top.Goal), "2.0-3.0");
    // The third piece holds name and code together; "A Fib=I48.91" is divided at the equals sign.
    EXPECT_EQ(S(top.IndicationName), "A Fib");
    EXPECT_EQ(S(top.IndicationCode), "I48.91");
    EXPECT_EQ(S(top.NextDraw), "12/24/2025@10:30");
    EXPECT_EQ(S(top.Complexity), "1");
    EXPECT_EQ(S(top.RecordStatus), "TEMPSAVE");
    EXPECT_EQ(S(top.ReminderDate), "12/21/2025");
    EXPECT_EQ(S(top.NoDrawDays), "24");
    EXPECT_FALSE(top.LockedByOther);
    EXPECT_EQ(top.People, (QStringList{QStringLiteral("ANN DOE"), QStringLiteral("BOB DOE")}));
    EXPECT_EQ(top.SpecialInstructions.size(), 2);

    QStringList locked = reply;
    // Just the record line is replaced. The lock stands two pieces before the last one as
    // "1|holder"; the 24 at the end is not taken over either, as the NoDrawDays check below shows.
    locked[3] = QStringLiteral("100^2.0-3.0^^^^^^^^^^^^^^^^^1|NURSE,NANCY^^24");
    const RecordTopLoad held = ReadRecordTop(locked);
    EXPECT_TRUE(held.LockedByOther);
    EXPECT_EQ(S(held.LockHolder), "NURSE,NANCY");
    EXPECT_TRUE(held.People.isEmpty()); // lines 3 to 1 are not read
    EXPECT_TRUE(held.SpecialInstructions.isEmpty());
    EXPECT_TRUE(held.NoDrawDays.isEmpty());

    const RecordTopLoad empty = ReadRecordTop({}); // a short reply reads as empty pieces
    EXPECT_FALSE(empty.LockedByOther);
    EXPECT_TRUE(empty.Goal.isEmpty());
}

namespace {

// The common starting point for the tests that build a record. Members not set here keep their
// defaults, and the "plain" case below shows what those give: no draw time, no reminder and no
// callback.
AddTopInput SampleInput() {
    AddTopInput in;
    in.PatientId = QStringLiteral("100");
    in.Goal = QStringLiteral("2.0-3.0");
    in.Indication = QStringLiteral("A Fib");
    in.DiagnosisCode = QStringLiteral("I48.91");
    in.NextDrawDate = QStringLiteral("12/24/2025");
    in.StartDate = QStringLiteral("01/05/2024");
    in.StopDate = QStringLiteral("Indefinite");
    in.Duration = QStringLiteral("indefinite");
    in.SignedAgreement = true;
    in.OrientationDate = QStringLiteral("01/10/2024");
    in.ComplexityLevel = 1;
    in.MessagePermission = QStringLiteral("2");
    in.MorningMeds = QStringLiteral("0");
    in.FeeBasisKind = 0;
    in.UserId = QStringLiteral("7");
    in.ClinicId = QStringLiteral("1;ANTICOAG");
    return in;
}

} // namespace

// The server's line is read by position, so each value must keep its place even when others are
// empty. In the plain line the complexity is piece 10, the message permission piece 11, the user
// piece 16, the reminder date piece 18 and the callback piece 20.
TEST(RecordTop, RecordTopLineHasTwentyPieces) {
    struct Case {
        const char* Name;
        std::function<void(AddTopInput&)> Change;
        const char* Line;
    } cases[] = {
        {"plain", [](AddTopInput&) {},
         "100^2.0-3.0^A "
         "Fib=I48.91^12/24/2025^01/05/2024^Indefinite^indefinite^Y^01/10/2024^1^2^0^^0^^7^^^0^0"},
        {"draw time", [](AddTopInput& in) { in.DrawTime = QStringLiteral("9:30 AM"); },
         "100^2.0-3.0^A Fib=I48.91^12/24/2025@9:30 "
         "AM^01/05/2024^Indefinite^indefinite^Y^01/10/2024^1^2^0^^0^^7^^^0^0"},
        {"discharged",
         [](AddTopInput& in) {
             // A discharge empties the next-draw piece although both a date and a time are set,
             // and sends 2 as the complexity in place of the sample's 1.
             in.Discharged = true;
             in.DrawTime = QStringLiteral("9:30 AM");
         },
         "100^2.0-3.0^A Fib=I48.91^^01/05/2024^Indefinite^indefinite^Y^01/10/2024^2^2^0^^0^^7^^^0^0"},
        {"reminder and callback",
         [](AddTopInput& in) {
             // The reminder's date goes into piece 18 and the callback turns the last piece from 0
             // to 1. Clearing the agreement changes piece 8 from Y to N. The reminder text itself
             // is not part of this line; AddTopItems sends it.
             in.ReminderSet = true;
             in.ReminderText = QStringLiteral("Check CBC");
             in.ReminderDate = QStringLiteral("01/02/2026");
             in.NextDayCallback = true;
             in.SignedAgreement = false;
         },
         "100^2.0-3.0^A "
         "Fib=I48.91^12/24/2025^01/05/2024^Indefinite^indefinite^N^01/10/2024^1^2^0^^0^^7^^01/02/2026^0^1"},
        {"reminder without text",
         [](AddTopInput& in) {
             // A reminder with a date but no text counts as none, so the expected line is the same
             // as the plain one.
             in.ReminderSet = true;
             in.ReminderDate = QStringLiteral("01/02/2026");
         },
         "100^2.0-3.0^A "
         "Fib=I48.91^12/24/2025^01/05/2024^Indefinite^indefinite^Y^01/10/2024^1^2^0^^0^^7^^^0^0"},
    };
    for (const Case& c : cases) {
        // A fresh sample for each case keeps one case's changes out of the next.
        AddTopInput in = SampleInput();
        c.Change(in);
        const QString line = RecordTopLine(in);
        EXPECT_EQ(S(line), c.Line) << c.Name;
        // Nineteen separators make twenty pieces; the count also catches a value that is dropped
        // or doubled at a spot where its neighbours are empty.
        EXPECT_EQ(line.count(u'^'), 19) << c.Name;
    }
}

// The items are pairs of a number, written as text, and a value. The number tells which value it
// is, so an unchanged text is still sent as an empty item and the list keeps its nine entries.
TEST(RecordTop, AddTopItemsSendTextsOnlyWhenChanged) {
    AddTopInput in = SampleInput();
    in.SpecialInstructions = QStringLiteral("line one\r\n\r\nline three");
    in.Risks = QStringLiteral("Fall risk");
    in.People = QStringLiteral("ANN\r\nBOB");
    in.BridgingEligible = true;
    in.BridgingComments = QStringLiteral("Bridge\r\n");
    // Of the three texts with a change mark just this one is marked, so risks and people must come
    // out empty although both are filled in. The bridging comments have no such mark here and are
    // sent anyway.
    in.SpecialInstructionsChanged = true;

    const auto items = AddTopItems(in);
    // A fatal check, because the lines below index the list up to 8.
    ASSERT_EQ(items.size(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(S(items[i].first), std::to_string(i));
    EXPECT_EQ(S(items[0].second), "100");
    EXPECT_EQ(S(items[2].second), "line one^^line three");
    EXPECT_EQ(S(items[3].second), ""); // risks not changed
    EXPECT_EQ(S(items[4].second), ""); // people not changed
    EXPECT_EQ(S(items[5].second), ""); // no reminder set
    EXPECT_EQ(S(items[6].second), "1");
    EXPECT_EQ(S(items[7].second), "Bridge");
    EXPECT_EQ(S(items[8].second), "1"); // the clinic number before ";"

    // With the marks set, the same input now sends the texts withheld before, their line breaks
    // turned into "^". The reminder depends on ReminderSet instead of a change mark.
    in.RisksChanged = in.PeopleChanged = true;
    in.ReminderSet = true;
    in.ReminderText = QStringLiteral("Check\r\nCBC");
    const auto changed = AddTopItems(in);
    EXPECT_EQ(S(changed[3].second), "Fall risk");
    EXPECT_EQ(S(changed[4].second), "ANN^BOB");
    EXPECT_EQ(S(changed[5].second), "Check^CBC");
}

// The time follows either "@" or a blank, in 24-hour form or with AM/PM in either case. Seconds
// are kept when given. A missing or impossible time such as 25:00 gives the invalid QTime(), which
// compares equal to another invalid one.
TEST(RecordTop, TimeOfDateTimeText) {
    struct Case {
        const char* Text;
        QTime Time;
    } cases[] = {
        {"12/20/2019@14:30", QTime(14, 30)},
        {"12/20/2019@9:05", QTime(9, 5)},
        {"12/20/2019 2:30 PM", QTime(14, 30)},
        {"12/20/2019 2:30 am", QTime(2, 30)},
        {"12/20/2019@14:30:15", QTime(14, 30, 15)},
        {"12/20/2019", QTime()},
        {"12/20/2019@", QTime()},
        {"12/20/2019@25:00", QTime()},
        {"", QTime()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimeOfDateTimeText(QString::fromLatin1(c.Text)), c.Time) << c.Text;
}

// The seconds are cut off, not rounded, so 2:05:59 PM stays 2:05 PM. An AM/PM ending is kept, and
// a 24-hour time remains one.
TEST(RecordTop, DrawTimeText) {
    EXPECT_EQ(S(DrawTimeTextFrom(QStringLiteral("9:30:00 AM"))), "9:30 AM");
    EXPECT_EQ(S(DrawTimeTextFrom(QStringLiteral("2:05:59 PM"))), "2:05 PM");
    EXPECT_EQ(S(DrawTimeTextFrom(QStringLiteral("14:05:00"))), "14:05");
}

namespace {

// A filled-in reply of four lines that the tests below copy and then spoil one part at a time. The
// values are found by their position, with "|" dividing a piece further, as in phone and fax, so a
// piece added here moves the ones after it.
QStringList CompleteRecord() {
    return {
        QStringLiteral(
            "ANTICOAGULATION CLINIC^^^ANTICOAG START^ANTICOAG VISIT^ANTICOAG DISCHARGE^99371^99212^99372^"
            "99078^99201^1^1^99371^^1 Main St^Suite 2^Springfield"),
        QStringLiteral("PAT SIGNER^RN^Anticoag Clinic^555-0100|555-0101^Dear patient^5^1^800-555-0100"),
        QStringLiteral("OFFICE|PHONE|NOCREDIT^INR1|CBC1^x^y^ENC^CONSULTS^^/letters/^I48.91^Atrial fib^1"),
        QStringLiteral("Z79.01^Long term anticoagulants"),
    };
}

} // namespace

// Three ways of not being set up: a first line of nothing but separators, an empty fifth piece on
// the second line, where "Dear patient" stood, and no reply at all. The other lines stay complete
// in the first two, so one gap is enough.
TEST(SiteParameters, SetUpOrNot) {
    EXPECT_TRUE(IsClinicSetUp(CompleteRecord()));
    QStringList carets = CompleteRecord();
    carets[0] = QString(17, u'^');
    EXPECT_FALSE(IsClinicSetUp(carets));
    QStringList noHeading = CompleteRecord();
    noHeading[1] = QStringLiteral("PAT SIGNER^RN^Anticoag Clinic^555-0100|555-0101^^5^1^800");
    EXPECT_FALSE(IsClinicSetUp(noHeading));
    EXPECT_FALSE(IsClinicSetUp({}));
}

TEST(SiteParameters, FieldsAndDefaults) {
    const SiteParameters p = ParseSiteParameters(CompleteRecord());
    EXPECT_EQ(S(p.ClinicName), "ANTICOAGULATION CLINIC");
    EXPECT_EQ(S(p.ClinicNoteTitle), "ANTICOAG VISIT");
    EXPECT_EQ(p.ConsultResolution, 1);
    EXPECT_EQ(S(p.ConsultService), "CONSULTS");
    EXPECT_EQ(S(p.ClinicPhone), "555-0100");
    EXPECT_EQ(S(p.ClinicFax), "555-0101");
    EXPECT_EQ(p.DefaultPillStrength, 5.0);
    EXPECT_TRUE(p.AppointmentTimeEnabled());
    EXPECT_EQ(S(p.NoCreditLocation), "NOCREDIT");
    EXPECT_EQ(S(p.InrOrderItem), "INR1");
    EXPECT_EQ(S(p.CbcOrderItem), "CBC1");
    EXPECT_TRUE(p.ICD10Active);
    EXPECT_EQ(S(p.AutoSecondaryIndicationCode), "Z79.01");

    // A strength that is empty or not a number, such as "abc", becomes 5, while 2.5 is taken as it
    // is. An empty draw-time mode becomes "0". An order item of "0" means none and gives an empty
    // text.
    struct Case {
        const char* Line2;
        const char* Line3;
        double Strength;
        const char* DrawTime;
        const char* InrItem;
    } cases[] = {
        {"S^T^C^P|F^Heading^abc^^", "A|B|C^0|0", 5, "0", ""},
        {"S^T^C^P|F^Heading^^3^", "A|B|C^INR|", 5, "3", "INR"},
        {"S^T^C^P|F^Heading^2.5^1^", "A|B|C^0|CBC", 2.5, "1", ""},
    };
    for (const Case& c : cases) {
        QStringList record = CompleteRecord();
        record[1] = QString::fromLatin1(c.Line2);
        record[2] = QString::fromLatin1(c.Line3);
        const SiteParameters q = ParseSiteParameters(record);
        EXPECT_EQ(q.DefaultPillStrength, c.Strength) << c.Line2;
        EXPECT_EQ(S(q.DrawTimeMode), c.DrawTime) << c.Line2;
        EXPECT_EQ(S(q.InrOrderItem), c.InrItem) << c.Line3;
    }

    // The consult service is read only when pending consults are to be offered.
    QStringList noConsults = CompleteRecord();
    // Puts an "x" where the consult setting was. As it is not a number the setting becomes 999,
    // and the service stays empty although the third line still names CONSULTS. The searched text
    // must match CompleteRecord(), or the replacement changes nothing.
    noConsults[0].replace(QStringLiteral("^99201^1^1^"), QStringLiteral("^99201^x^1^"));
    const SiteParameters r = ParseSiteParameters(noConsults);
    EXPECT_EQ(r.ConsultResolution, 999);
    EXPECT_TRUE(r.ConsultService.isEmpty());
}

TEST(SiteParameters, IndicationList) {
    const QStringList reply = {QStringLiteral("A Fib^I48.91"), QStringLiteral("DVT^I82.40"),
                               QStringLiteral("Long term^Z79.01"), QStringLiteral("PE^I26.99")};
    // Entries whose code equals one of the two given codes are left out, here A Fib and Long term,
    // and "Other" is added at the end. With both codes empty, as below, all four entries stay and
    // "Other" makes five.
    const auto items = IndicationItemsFrom(reply, QStringLiteral("I48.91"), QStringLiteral("Z79.01"));
    ASSERT_TRUE(items.has_value());
    EXPECT_EQ(*items, (QStringList{QStringLiteral("DVT^I82.40"), QStringLiteral("PE^I26.99"),
                                   QStringLiteral("Other")}));

    const auto noAuto = IndicationItemsFrom(reply, QString(), QString());
    ASSERT_TRUE(noAuto.has_value());
    EXPECT_EQ(noAuto->size(), 5);
    EXPECT_EQ(S(noAuto->last()), "Other");

    // A reply of "0" and an empty reply give no value at all, not a list holding just "Other", so
    // the caller can tell a missing list from a short one.
    EXPECT_FALSE(IndicationItemsFrom({QStringLiteral("0")}, QString(), QString()).has_value());
    EXPECT_FALSE(IndicationItemsFrom({}, QString(), QString()).has_value());
    EXPECT_EQ(BuiltInIndications().size(), 10);
    EXPECT_EQ(S(BuiltInIndications().last()), "other");
}

// The date is given in seconds since the start of 1970. Both samples are midnight UTC, so a
// conversion to the local time of a zone west of Greenwich would show the day before.
TEST(AboutWindow, LinkDateAndChecksumTexts) {
    EXPECT_EQ(S(LinkDateText(0)), "1/1/1970"); // the tests' month/day/year workstation
    EXPECT_EQ(S(LinkDateText(1766275200)), "12/21/2025");
    // The checksum is padded to eight upper-case hex digits. The second sample has its highest bit
    // set, so the value has to be handled as unsigned.
    EXPECT_EQ(S(CrcText(0x1a2b)), "CRC: 00001A2B");
    EXPECT_EQ(S(CrcText(0xCBF43926u)), "CRC: CBF43926");
}
