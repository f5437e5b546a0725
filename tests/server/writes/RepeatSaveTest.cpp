// A completion tried again (after a failure part-way, or a second press of the button) sends the
// same visit's writes once more: the server keeps one flowsheet entry, one encounter and one order
// per visit and draw, and a different visit still stores its own.
#include "WritesFixture.h"

namespace {

const std::string kPatient = std::to_string(kEnrolled);

class TRepeatSaveTest : public TWritesTest {
protected:
    // The visit is compared as text with the stored column, so pass it exactly as it was sent, for
    // example save.Entry[8]. A result of -1 can never equal a real count, so a query without a row
    // fails the check instead of passing for zero.
    std::int64_t EntriesOfVisit(const std::string& visit) {
        TStatement st = FServer.Db().Prepare(
            "SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = ? AND visit_datetime = ?");
        st.Bind(1, kEnrolled).Bind(2, visit);
        return st.Step() ? st.Int(0) : -1;
    }
    // Only the visit and the type vary between calls; the type is the third bar-separated part of
    // the second argument. The raw reply is returned so that each caller checks IsError itself.
    TWireReply Encounter(TWireClient& client, const std::string& visit, const std::string& type) {
        std::vector<TWireArgument> args;
        for (const std::string& value :
             {kPatient, "10|ENC1|" + type + "|I48.91|^SC~1^AO~^IR~^EC~^MST~^HNC~^CV~^SHAD~",
              std::string("ANTICOAG LOC"), visit, std::string("A"), std::string("A Fib"), std::string("^"),
              std::string("^")})
            args.push_back(LiteralArg(value));
        return client.Call("KDTVX VQESET", std::move(args));
    }
};

TEST_F(TRepeatSaveTest, RepeatOfAVisitsSaveKeepsOneEntryWithTheLatestValues) {
    auto chart = OpenChart(kProvider, kEnrolled);
    ASSERT_FALSE(chart->Call("KDTV1 ADDTOP", {TRecordTop::Typical(kEnrolled).Argument()}).IsError);
    // The count is taken after the record top is filed and before the first save, so the later
    // checks measure only what the saves add.
    const std::int64_t before =
        Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = ?", kEnrolled);

    TVisitSave save = TVisitSave::Typical(kEnrolled);
    const TWireReply first = chart->Call("KDTV1 COMPTEST", {save.Argument()});
    ASSERT_FALSE(first.IsError) << first.Text;
    // The same visit again, as a second try sends it, and once more with a comment edited between.
    const TWireReply second = chart->Call("KDTV1 COMPTEST", {save.Argument()});
    ASSERT_FALSE(second.IsError) << second.Text;
    // The reply is the entry's identifier (it is parsed as a number below), so equal texts mean
    // that the repeat landed on the same row.
    EXPECT_EQ(second.Text, first.Text);
    save.Comments.front() = "INR in goal, no change. Called back.";
    const TWireReply third = chart->Call("KDTV1 COMPTEST", {save.Argument()});
    EXPECT_EQ(third.Text, first.Text);

    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = ?", kEnrolled), before + 1);
    EXPECT_EQ(EntriesOfVisit(save.Entry[8]), 1);
    const std::int64_t entry = std::stoll(first.Text);
    // The inner SELECT puts the lines in order before they are joined. Three saves of two comment
    // lines each must leave two lines, with the edited one first; lines that were appended instead
    // of replaced would give six.
    EXPECT_EQ(Query("SELECT group_concat(text, '|') FROM (SELECT text FROM flowsheet_comment_lines WHERE "
                    "entry_id = ? ORDER BY line_no)",
                    entry),
              "INR in goal, no change. Called back.|Next draw: 01/05/2027@9:30 AM -P. Provider");
    // The rows that hang on the entry must be replaced too: if each of the three saves added its
    // own, these counts would be 3, 3 and 6 instead of 1, 1 and 2.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM complications WHERE entry_id = ?", entry), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM labs WHERE entry_id = ? AND test = 'INR'", entry), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM patient_instruction_lines WHERE entry_id = ?", entry), 2);

    // Another visit of the patient is an entry of its own.
    TVisitSave later = TVisitSave::Typical(kEnrolled);
    // Only the visit date/time differs from the first save, so this shows that it is what
    // separates one entry from another for the same patient.
    later.Entry[8] = "3261220.153";
    const TWireReply other = chart->Call("KDTV1 COMPTEST", {later.Argument()});
    ASSERT_FALSE(other.IsError) << other.Text;
    EXPECT_NE(other.Text, first.Text);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM flowsheet_entries WHERE patient_id = ?", kEnrolled), before + 2);
}

TEST_F(TRepeatSaveTest, TemporarySaveThenCompletionOfTheSameVisitIsOneCompleteEntry) {
    auto chart = OpenChart(kProvider, kEnrolled);
    TVisitSave save = TVisitSave::Typical(kEnrolled);
    save.Mode = "TEMPSAVE";
    const TWireReply progress = chart->Call("KDTV1 COMPTEST", {save.Argument()});
    ASSERT_FALSE(progress.IsError) << progress.Text;
    // The same object is sent again with only the mode changed, so patient and visit still match
    // and the completion must find the temporary entry.
    save.Mode = "SAVE";
    const TWireReply done = chart->Call("KDTV1 COMPTEST", {save.Argument()});
    ASSERT_FALSE(done.IsError) << done.Text;
    EXPECT_EQ(done.Text, progress.Text);
    EXPECT_EQ(EntriesOfVisit(save.Entry[8]), 1);
    EXPECT_EQ(Query("SELECT status FROM flowsheet_entries WHERE id = ?", std::stoll(done.Text)), "COMPLETE");
}

TEST_F(TRepeatSaveTest, RepeatedEncounterAndOrderOfAVisitAreStoredOnce) {
    auto chart = OpenChart(kProvider, kEnrolled);
    ASSERT_FALSE(Encounter(*chart, "3261220.12", "99212").IsError);
    ASSERT_FALSE(Encounter(*chart, "3261220.12", "99213").IsError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM encounters WHERE patient_id = ?", kEnrolled), 1);
    // The repeat carries what was sent last.
    EXPECT_EQ(Query("SELECT visit_type FROM encounters WHERE patient_id = ?", kEnrolled), "99213");
    // The type is one already sent for the first visit; the new visit date/time alone makes this a
    // second row.
    ASSERT_FALSE(Encounter(*chart, "3261221.09", "99212").IsError);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM encounters WHERE patient_id = ?", kEnrolled), 2);

    const auto order = [&](const std::string& item, const std::string& due) {
        return Lines(*chart, "KDTV ORDER", {kPatient, "10", "ANTICOAG LOC", item, due}).at(0);
    };
    const std::string inr = order(kInrItem, "01/05/2027@09:30");
    // This has to hold before the comparison that follows: two refusals with the same text would
    // also be equal and would look like one order kept.
    ASSERT_EQ(inr.substr(0, 2), "1^");
    EXPECT_EQ(order(kInrItem, "01/05/2027@09:30"), inr);
    // Another item, or another draw, is an order of its own.
    EXPECT_NE(order(kCbcItem, "01/05/2027@09:30"), inr);
    EXPECT_NE(order(kInrItem, "01/19/2027@09:30"), inr);
    // Four calls leave three rows: the INR order sent twice counts once, then the CBC order and
    // the INR order for 01/19/2027.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM orders WHERE patient_id = ?", kEnrolled), 3);
}

} // namespace
