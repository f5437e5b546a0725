// Progress notes through the document calls: the signature check, creation unsigned, author and
// co-signer, locations, signing with the scrambled code, deletion, and who may do any of it.
#include "WritesFixture.h"

#include "broker/wire/Scramble.h"

namespace {

// These helpers send note calls through a client the test has signed on, and the tests then check
// the stored rows with SQL. A refused update or signature comes back as ordinary text starting
// with "0^", not as an error reply, so the helpers return the text for the test to compare.
class TNoteTest : public TWritesTest {
protected:
    // The seven arguments go by position: patient, title, three empty ones, the text list, the
    // visit. The visit has three parts parted by semicolons; in the default, 3261220.12 is 20
    // December 2026 at 12:00 (326 years after 1700), the moment the fixture pins the clock to.
    static std::vector<TWireArgument> CreateArgs(std::int64_t patient, std::vector<TWireEntry> text,
                                                 std::string visit = "ANTICOAG LOC;3261220.12;A") {
        return {LiteralArg(std::to_string(patient)),
                LiteralArg("3"),
                LiteralArg(""),
                LiteralArg(""),
                LiteralArg(""),
                ListArg(std::move(text)),
                LiteralArg(std::move(visit))};
    }
    // Line numbers in the subscripts start at 1, so the second line gets "TEXT",2,0. An empty line
    // still gets its own entry.
    static std::vector<TWireEntry> Text(const std::vector<std::string>& lines) {
        std::vector<TWireEntry> entries;
        for (std::size_t i = 0; i < lines.size(); ++i)
            entries.push_back({"\"TEXT\"," + std::to_string(i + 1) + ",0", lines[i]});
        return entries;
    }
    // Returns the reply text, which on success is the new note's number. A failed expectation does
    // not stop the test, so after an error the caller goes on with the error text as its note.
    std::string Create(TWireClient& client,
                       const std::vector<std::string>& lines = {"Seen today.", "", "Plan: no change."}) {
        const TWireReply reply = client.Call("NTQ CREATE RECORD", CreateArgs(kEnrolled, Text(lines)));
        EXPECT_FALSE(reply.IsError) << reply.Text;
        return reply.Text;
    }
    // Answers the note's number when the fields are taken and "0^" with a reason when they are
    // refused. Calls that should give an error reply must go to the client directly, since this
    // helper counts such a reply as a failure.
    static std::string Update(TWireClient& client, const std::string& note, std::vector<TWireEntry> fields) {
        const TWireReply reply =
            client.Call("NTQ UPDATE RECORD", {LiteralArg(note), ListArg(std::move(fields))});
        EXPECT_FALSE(reply.IsError) << reply.Text;
        return reply.Text;
    }
    // An empty code is sent as it is, so that the server sees a missing signature and not the
    // scrambled form of an empty text. The error flag is not checked here; callers compare the
    // text.
    static std::string Sign(TWireClient& client, const std::string& note, const std::string& code) {
        return client
            .Call("NTQ SIGN RECORD", {LiteralArg(note), LiteralArg(code.empty() ? code : ScrambleText(code))})
            .Text;
    }
    std::string Status(const std::string& note) {
        return Query("SELECT status FROM notes WHERE id = ?", std::stoll(note));
    }
};

TEST_F(TNoteTest, SignatureCheckAcceptsOnlyTheSignedOnUsersCode) {
    auto session = SignOn(kProvider);
    // Case does not matter, but the whole code must match: SIGN1 is only the beginning of SIGN10.
    // SIGN11 is a real code, but the colleague's.
    const std::pair<const char*, const char*> cases[] = {
        {"SIGN10", "1"}, {"sign10", "1"}, {"SIGN11", "0"}, {"", "0"}, {"SIGN1", "0"}};
    for (const auto& [code, answer] : cases)
        EXPECT_EQ(Lines(*session, "KDTV SIGCHECK", {code}).at(0), answer) << "code \"" << code << "\"";
}

TEST_F(TNoteTest, NoteIsCreatedUnsignedAndSignedOnlyWithTheRightCode) {
    auto session = SignOn(kProvider);
    const std::string note = Create(*session);
    ASSERT_GT(std::stoll(note), 0);
    EXPECT_EQ(Status(note), "unsigned");
    // The inner query sorts by line number before the lines are joined. The two bars in a row in
    // the expected text show that the empty second line was stored as a line.
    EXPECT_EQ(Query("SELECT group_concat(text, '|') FROM (SELECT text FROM note_text_lines WHERE note_id = ? "
                    "ORDER BY line_no)",
                    std::stoll(note)),
              "Seen today.||Plan: no change.");
    // The create call carries no author, so the 10 here is the signed-on user.
    EXPECT_EQ(Query("SELECT author_id || ' ' || title || ' ' || visit_string FROM notes WHERE id = ?",
                    std::stoll(note)),
              "10 3 ANTICOAG LOC;3261220.12;A");

    // Field (1202) is the author and (1208) the co-signer; (1205) and (1211) are the two
    // locations.
    EXPECT_EQ(Update(*session, note, {{"(1202)", "10"}, {"(1208)", std::to_string(kCosigner)}}), note);
    EXPECT_EQ(Update(*session, note, {{"(1205)", "ANTICOAG LOC"}, {"(1211)", "ANTICOAG LOC"}}), note);
    EXPECT_EQ(Query("SELECT cosigner_id || ' ' || location || ' ' || visit_location FROM notes WHERE id = ?",
                    std::stoll(note)),
              "12 ANTICOAG LOC ANTICOAG LOC");

    // Saving without a signature, or with a wrong one, leaves the note unsigned.
    EXPECT_EQ(Sign(*session, note, "").substr(0, 2), "0^");
    EXPECT_EQ(Sign(*session, note, "SIGN11").substr(0, 2), "0^");
    EXPECT_EQ(Status(note), "unsigned");
    EXPECT_EQ(Sign(*session, note, "SIGN10"), "1");
    EXPECT_EQ(Status(note), "signed");
    EXPECT_EQ(Query("SELECT signed_by FROM notes WHERE id = ?", std::stoll(note)), "10");
    const std::string signedAt = Query("SELECT signed_at FROM notes WHERE id = ?", std::stoll(note));
    EXPECT_FALSE(signedAt.empty());
    // A second signature is refused and changes nothing.
    EXPECT_EQ(Sign(*session, note, "SIGN10"), "0^The note is signed and can no longer be changed.");
    EXPECT_EQ(Query("SELECT signed_at FROM notes WHERE id = ?", std::stoll(note)), signedAt);

    // A signed note is final.
    EXPECT_EQ(Update(*session, note, {{"(1205)", "ELSEWHERE"}}).substr(0, 2), "0^");
    // Deletion answers the other way round from update and sign: "0" is success and "1^" starts a
    // refusal.
    EXPECT_EQ(Lines(*session, "NTQ DELETE RECORD", {note}).at(0), "1^A signed note cannot be deleted.");
    EXPECT_EQ(Status(note), "signed");
    // At least one row is asked for, not an exact number, since update and sign were called
    // several times above, some of them refused.
    for (const char* procedure :
         {"NTQ CREATE RECORD", "NTQ UPDATE RECORD", "NTQ SIGN RECORD", "NTQ DELETE RECORD"})
        EXPECT_GE(AuditRows(procedure, kEnrolled), 1) << procedure;
}

TEST_F(TNoteTest, NoteBelongsToItsAuthor) {
    auto author = SignOn(kProvider);
    const std::string note = Create(*author);
    auto other = SignOn(kColleague);
    EXPECT_EQ(Update(*other, note, {{"(1208)", std::to_string(kCosigner)}}),
              "0^The note belongs to another author.");
    // SIGN11 is the colleague's own right code, so the refusal can only come from the ownership of
    // the note.
    EXPECT_EQ(Sign(*other, note, "SIGN11"), "0^The note belongs to another author.");
    EXPECT_EQ(Lines(*other, "NTQ DELETE RECORD", {note}).at(0), "1^The note belongs to another author.");
    // COALESCE is needed because joining a NULL in SQL makes the whole result NULL. The empty part
    // after the slash shows that the refused co-signer was not stored.
    EXPECT_EQ(
        Query("SELECT status || '/' || COALESCE(cosigner_id, '') FROM notes WHERE id = ?", std::stoll(note)),
        "unsigned/");
}

TEST_F(TNoteTest, UnsignedNoteIsDeletedByItsAuthor) {
    auto session = SignOn(kProvider);
    const std::string note = Create(*session);
    EXPECT_EQ(Lines(*session, "NTQ DELETE RECORD", {note}).at(0), "0");
    EXPECT_EQ(Status(note), "deleted");
    // Deleting a deleted note succeeds again. The row stays in the table with the status
    // "deleted", which is why its status can still be read.
    EXPECT_EQ(Lines(*session, "NTQ DELETE RECORD", {note}).at(0), "0");
    EXPECT_EQ(Sign(*session, note, "SIGN10").substr(0, 2), "0^");
    EXPECT_EQ(Status(note), "deleted");
    EXPECT_EQ(Lines(*session, "NTQ DELETE RECORD", {"9999"}).at(0), "1^There is no note 9999.");
}

TEST_F(TNoteTest, UpdateRefusesUnknownCosignersAndFields) {
    auto session = SignOn(kProvider);
    const std::string note = Create(*session);
    // The refusals in turn: a co-signer who is no user, the author as his own co-signer, an author
    // other than the signed-on user, and a note that does not exist.
    EXPECT_EQ(Update(*session, note, {{"(1208)", "999"}}).substr(0, 2), "0^");
    EXPECT_EQ(Update(*session, note, {{"(1208)", "10"}}).substr(0, 2), "0^");
    EXPECT_EQ(Update(*session, note, {{"(1202)", "11"}}).substr(0, 2), "0^");
    EXPECT_EQ(Update(*session, "9999", {{"(1205)", "X"}}).substr(0, 2), "0^");
    // A field the server does not know is an error reply, unlike the refusals above, so the call
    // is made without the helper.
    const TWireReply unknownField =
        session->Call("NTQ UPDATE RECORD", {LiteralArg(note), ListArg({{"(1301)", "X"}})});
    EXPECT_TRUE(unknownField.IsError);
    EXPECT_NE(unknownField.Text.find("(1301)"), std::string::npos);
    EXPECT_TRUE(session->Call("NTQ UPDATE RECORD", {LiteralArg(note), LiteralArg("")}).IsError);
    // No update succeeded, yet the location is filled: creation took it from the first part of the
    // visit string.
    EXPECT_EQ(
        Query(
            "SELECT COALESCE(cosigner_id, '') || '/' || author_id || '/' || location FROM notes WHERE id = ?",
            std::stoll(note)),
        "/10/ANTICOAG LOC");
}

TEST_F(TNoteTest, MalformedNoteIsNotCreated) {
    auto session = SignOn(kProvider);
    std::vector<TWireEntry> gap = Text({"one", "two", "three"});
    gap.erase(gap.begin() + 1);
    const struct {
        const char* Name;
        std::vector<TWireArgument> Args;
        const char* Named;
    } cases[] = {
        {"a line missing", CreateArgs(kEnrolled, gap), "line 2 is missing"},
        {"visit without its parts", CreateArgs(kEnrolled, Text({"one"}), "ANTICOAG LOC"), "visit"},
        {"visit time not a date", CreateArgs(kEnrolled, Text({"one"}), "LOC;today;A"), "visit date/time"},
        {"unknown patient", CreateArgs(999, Text({"one"})), "no patient"},
    };
    for (const auto& c : cases) {
        const TWireReply reply = session->Call("NTQ CREATE RECORD", c.Args);
        EXPECT_TRUE(reply.IsError) << c.Name;
        EXPECT_NE(reply.Text.find(c.Named), std::string::npos) << c.Name << ": " << reply.Text;
    }
    // The fixture inserts no notes, so any row here would come from a refused call.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM notes"), 0);
}

// Support staff read a note back as it is kept: every line exactly (an empty line and a line of
// one blank kept apart, carets and inner blanks as sent), with its title, people and state.
TEST_F(TNoteTest, NoteReadsBackExactlyAsKept) {
    FServer.Db().Exec("INSERT INTO user_keys(user_id, key) VALUES(10, 'JVPROGMODE')"); // support staff
    auto session = SignOn(kProvider);
    const std::vector<std::string> lines = {"Anticoagulation clinic note", "", " ", "  Mon ^ Tue  ", "End."};
    const std::string note = Create(*session, lines);
    EXPECT_EQ(Update(*session, note, {{"(1202)", "10"}, {"(1208)", std::to_string(kCosigner)}}), note);
    EXPECT_EQ(Update(*session, note, {{"(1205)", "ANTICOAG LOC"}, {"(1211)", "VISIT LOC"}}), note);
    EXPECT_EQ(Sign(*session, note, "SIGN10"), "1");

    const auto reply = Lines(*session, "KDTVX NOTE", {note});
    // The reply is one header line followed by the note's lines, here 1 + 5. The assertion stops
    // the test before a short reply is taken apart below.
    ASSERT_EQ(reply.size(), lines.size() + 1);
    const std::string header = reply.at(0);
    EXPECT_EQ(header.substr(0, note.size() + 1), note + "^");
    // Only these runs of pieces are looked for, so the header's other pieces are left open.
    for (const std::string& expected : {std::string("^3^signed^10^"), std::string("^12^"),
                                        std::string("^ANTICOAG LOC^VISIT LOC^ANTICOAG LOC;3261220.12;A^")})
        EXPECT_NE(header.find(expected), std::string::npos) << expected << " in " << header;
    EXPECT_EQ(std::vector<std::string>(reply.begin() + 1, reply.end()), lines);

    EXPECT_EQ(Lines(*session, "KDTVX NOTE", {"9999"}).at(0), "0^There is no note 9999.");
    EXPECT_EQ(Lines(*session, "KDTVX NOTE", {"x"}).at(0).substr(0, 2), "0^");
}

} // namespace
