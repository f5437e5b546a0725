// Progress notes: the signature check "KDTV SIGCHECK" and the document calls "NTQ CREATE RECORD",
// "NTQ UPDATE RECORD", "NTQ SIGN RECORD" and "NTQ DELETE RECORD". A note belongs to its author:
// only the author may change, sign or delete it, and a signed note is no longer changed.
#include "server/rpc/writes/WriteGroups.h"

#include "broker/wire/Scramble.h"
#include "server/rpc/writes/WriteSupport.h"
#include "server/signon/SignatureCheck.h"
#include "server/store/Database.h"

namespace {

using namespace writes;

// Gives "1" only for a match. An empty field and a wrong code both come back as "0", so the client
// can't tell them apart from the answer; a refusal by the check leaves as an exception instead.
std::string CheckSignature(TSignatureCheck& signatures, TRpcContext& ctx, const TRpcArgs& args) {
    const std::string code = args.Literal(0);
    // An empty field is the user's way to save without signing, not a wrong code.
    if (code.empty())
        return "0";
    const auto outcome = signatures.Check(ctx, "KDTV SIGCHECK", code);
    // Reported by the check itself, once in a while: not logged as each one comes.
    if (outcome.Result == TSignatureCheck::TResult::Refused)
        throw ERpcRefusedQuietly(outcome.Message);
    return outcome.Result == TSignatureCheck::TResult::Match ? "1" : "0";
}

// The few columns the permission checks and the audit entries need, not the whole row. Author is 0
// when the row has no author.
struct TNote {
    std::int64_t Id = 0;
    std::int64_t Patient = 0;
    std::int64_t Author = 0;
    std::string Status;
};

std::int64_t RequireNoteNumber(std::string_view text) {
    const auto id = ReadWholeNumber(text);
    // Zero and negative numbers are turned away along with text that is no number. The return
    // below reads the optional unchecked, so it relies on Refuse not coming back.
    if (!id || *id <= 0)
        Refuse("The note identifier must be a whole number (found \"" + std::string(text) + "\").");
    return *id;
}

// Empty only when no row has this id. A deleted note is still found, with status "deleted", and
// the callers must test for that themselves.
std::optional<TNote> FindNote(TDatabase& db, std::int64_t id) {
    TStatement st = db.Prepare("SELECT patient_id, COALESCE(author_id, 0), status FROM notes WHERE id = ?");
    st.Bind(1, id);
    if (!st.Step())
        return std::nullopt;
    return TNote{id, st.Int(0), st.Int(1), st.Text(2)};
}

// Why the caller may not change the note, or empty when it may.
std::string WhyNotChangeable(const TRpcContext& ctx, const std::optional<TNote>& note, std::int64_t id) {
    // This test comes first because the ones below read through the optional. A deleted note gets
    // the same answer as one that never existed.
    if (!note || note->Status == "deleted")
        return "There is no note " + std::to_string(id) + ".";
    // Tested before the signed status, so a signed note of someone else is reported as another
    // author's.
    if (note->Author != ctx.UserId())
        return "The note belongs to another author.";
    if (note->Status == "signed")
        return "The note is signed and can no longer be changed.";
    return {};
}

// The note text: subscripts "TEXT",n,0 with the lines numbered 1, 2, 3 ... in order.
std::vector<std::string> NoteLines(const TRpcArgs& args, std::size_t index) {
    // The index counts from 0 and the message from 1: index 5 is reported as parameter 6.
    if (!args.IsList(index))
        Refuse("The note text (parameter " + std::to_string(index + 1) + ") must be sent as a list.");
    std::vector<std::string> lines;
    for (const TWireEntry& entry : args.List(index)) {
        // The expected number follows from the lines already taken: after two lines only
        // "TEXT",3,0 is accepted. A gap, a repeat or a wrong order is therefore refused at the
        // first entry that doesn't fit. An empty list passes and gives no lines.
        const std::string expected = "\"TEXT\"," + std::to_string(lines.size() + 1) + ",0";
        if (entry.Subscript != expected)
            Refuse("The note text: line " + std::to_string(lines.size() + 1) +
                   " is missing (found subscript " + entry.Subscript + " in its place).");
        lines.push_back(entry.Value);
    }
    return lines;
}

// Reads and checks its parameters before the first insert, so a refused request leaves no
// half-written note. The caller becomes the author, which is what the later author checks compare
// against. Answers with the new note's id.
std::string CreateNote(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatientId(ctx, args.Literal(0));
    const std::string title = args.Literal(1);
    if (title.empty())
        Refuse("The note title (parameter 2) is empty.");
    const auto lines = NoteLines(args, 5);
    const std::string visit = args.Literal(6);
    // The visit is stored twice: whole in visit_string, and split, with piece 0 as the location
    // and piece 1 converted to ISO text as the reference date. The category is kept only inside
    // the whole string.
    const auto parts = RequirePieces(visit, 3, "The visit (parameter 7, location;date/time;category)", ';');
    const auto visitTime = ParseServerDateNumber(parts[1]);
    if (!visitTime)
        Refuse("The visit date/time (parameter 7) must be a server date number (found \"" + parts[1] +
               "\").");

    TDatabase& db = ctx.Db();
    TStatement st = db.Prepare("INSERT INTO notes(patient_id, title, author_id, status, visit_string, "
                               "location, reference_date, created_at) "
                               "VALUES(?, ?, ?, 'unsigned', ?, ?, ?, ?)");
    st.Bind(1, patient).Bind(2, title).Bind(3, ctx.UserId()).Bind(4, visit).Bind(5, parts[0]);
    st.Bind(6, IsoText(*visitTime)).Bind(7, NowText(ctx));
    st.Run();
    // Taken before the text lines are inserted, because those inserts could replace the last id.
    const std::int64_t id = db.LastInsertId();
    TStatement text = db.Prepare("INSERT INTO note_text_lines(note_id, line_no, text) VALUES(?, ?, ?)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // One prepared statement serves all the lines, so it is reset before the next values are
        // bound.
        text.Reset();
        text.Bind(1, id).Bind(2, static_cast<std::int64_t>(i + 1)).Bind(3, lines[i]);
        text.Run();
    }
    ctx.Audit("NTQ CREATE RECORD", patient, "note " + std::to_string(id) + " created unsigned");
    return std::to_string(id);
}

// A malformed request ends in Refuse; a well-formed one that the note's rules forbid is audited
// and answered "0^reason". Every check stands before the first UPDATE, so a refusal changes no
// column.
std::string UpdateNote(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t id = RequireNoteNumber(args.Literal(0));
    if (!args.IsList(1) || args.List(1).empty())
        Refuse("The note fields (parameter 2) must be a list of at least one field.");
    // An unset optional means the field was not sent and its column stays; a field sent empty is
    // set and clears the column. If a subscript comes twice, the last value counts.
    std::optional<std::string> author, cosigner, location, visitLocation;
    for (const TWireEntry& entry : args.List(1)) {
        if (entry.Subscript == "(1202)")
            author = entry.Value;
        else if (entry.Subscript == "(1208)")
            cosigner = entry.Value;
        else if (entry.Subscript == "(1205)")
            location = entry.Value;
        else if (entry.Subscript == "(1211)")
            visitLocation = entry.Value;
        else
            Refuse("The note field " + entry.Subscript + " cannot be set.");
    }

    TDatabase& db = ctx.Db();
    const auto note = FindNote(db, id);
    auto refuse = [&](const std::string& why) {
        // The audit entry carries patient 0 when no such note was found.
        ctx.Audit("NTQ UPDATE RECORD", note ? note->Patient : 0,
                  "note " + std::to_string(id) + " refused: " + why);
        return "0^" + why;
    };
    if (const std::string why = WhyNotChangeable(ctx, note, id); !why.empty())
        return refuse(why);
    // The author field names the author; it cannot hand the note to someone else.
    if (author && ReadWholeNumber(*author) != ctx.UserId())
        return refuse("The author of a note cannot be changed.");
    // 0 stands for no co-signer. It can't clash with a real choice, since ids of 0 or less are
    // refused below; a co-signer sent empty leaves it at 0 and is stored as NULL.
    std::int64_t cosignerId = 0;
    if (cosigner && !cosigner->empty()) {
        const auto value = ReadWholeNumber(*cosigner);
        if (!value || *value <= 0 || !UserExists(db, *value))
            return refuse("The co-signer " + *cosigner + " is not a known user.");
        if (*value == note->Author)
            return refuse("The author cannot co-sign his own note.");
        cosignerId = *value;
    }

    if (cosigner) {
        TStatement st = db.Prepare("UPDATE notes SET cosigner_id = ? WHERE id = ?");
        if (cosignerId != 0)
            st.Bind(1, cosignerId);
        else
            st.BindNull(1);
        st.Bind(2, id);
        st.Run();
    }
    if (location) {
        TStatement st = db.Prepare("UPDATE notes SET location = ? WHERE id = ?");
        st.Bind(1, *location).Bind(2, id);
        st.Run();
    }
    if (visitLocation) {
        TStatement st = db.Prepare("UPDATE notes SET visit_location = ? WHERE id = ?");
        st.Bind(1, *visitLocation).Bind(2, id);
        st.Run();
    }
    ctx.Audit("NTQ UPDATE RECORD", note->Patient, "note " + std::to_string(id) + " updated");
    // The id is always above 0, so success can't be mistaken for the "0^" of a refusal.
    return std::to_string(id);
}

// The note is judged before the code, so a missing, foreign or already signed note is turned away
// without the signature check being called.
std::string SignNote(TSignatureCheck& signatures, TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t id = RequireNoteNumber(args.Literal(0));
    TDatabase& db = ctx.Db();
    const auto note = FindNote(db, id);
    auto refuse = [&](const std::string& why) {
        ctx.Audit("NTQ SIGN RECORD", note ? note->Patient : 0,
                  "note " + std::to_string(id) + " not signed: " + why);
        return "0^" + why;
    };
    if (const std::string why = WhyNotChangeable(ctx, note, id); !why.empty())
        return refuse(why);
    // An empty parameter skips the unscrambling and stays empty, which leads to the "no signature"
    // answer below.
    const std::string code = args.Literal(1).empty() ? std::string() : UnscrambleText(args.Literal(1));
    // Saving without a signature leaves the note unsigned; that is the user's choice, not a fault.
    if (code.empty())
        return refuse("No signature code was given; the note stays unsigned.");
    const auto outcome = signatures.Check(ctx, "NTQ SIGN RECORD", code);
    // Answered without the helper above, which would write an audit entry for every attempt.
    // Unlike in CheckSignature, the refusal is returned as a normal "0^" answer, not thrown.
    if (outcome.Result == TSignatureCheck::TResult::Refused) {
        ctx.AuditedElsewhere(); // the check reports a locked user's refusals once in a while
        return "0^" + outcome.Message + " The note stays unsigned.";
    }
    if (outcome.Result == TSignatureCheck::TResult::Wrong)
        return refuse("The signature code is not correct; the note stays unsigned.");

    // Status, time and signer change in one statement, so the note never reads as signed without
    // them. The signer is the author, as the check above has established.
    TStatement st =
        db.Prepare("UPDATE notes SET status = 'signed', signed_at = ?, signed_by = ? WHERE id = ?");
    st.Bind(1, NowText(ctx)).Bind(2, ctx.UserId()).Bind(3, id);
    st.Run();
    ctx.Audit("NTQ SIGN RECORD", note->Patient, "note " + std::to_string(id) + " signed");
    return "1";
}

// Answers "0" when the note is gone, "1^reason" when it may not be deleted.
std::string DeleteNote(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t id = RequireNoteNumber(args.Literal(0));
    TDatabase& db = ctx.Db();
    const auto note = FindNote(db, id);
    // Lets the author repeat a delete and get "0" again, with nothing stored or audited. It has to
    // precede the general check, which would answer that there is no such note; other users do get
    // that answer.
    if (note && note->Status == "deleted" && note->Author == ctx.UserId())
        return "0";
    if (const std::string why = WhyNotChangeable(ctx, note, id); !why.empty()) {
        ctx.Audit("NTQ DELETE RECORD", note ? note->Patient : 0,
                  "note " + std::to_string(id) + " kept: " + why);
        // The general wording speaks of changing a note, so a signed one gets its own text here.
        // The audit entry keeps the original reason.
        return "1^" +
               (note && note->Status == "signed" ? std::string("A signed note cannot be deleted.") : why);
    }
    // Only the status changes; the row and its text lines stay in the database, and later calls
    // recognise the note by this status.
    TStatement st = db.Prepare("UPDATE notes SET status = 'deleted' WHERE id = ?");
    st.Bind(1, id);
    st.Run();
    ctx.Audit("NTQ DELETE RECORD", note->Patient, "note " + std::to_string(id) + " deleted");
    return "0";
}

} // namespace

// The handlers for the signature check and for signing hold the checker by reference, so it must
// outlive the table.
void RegisterNoteWrites(TProcedureTable& table, TSignatureCheck& signatures) {
    table.Add(
        "KDTV SIGCHECK",
        [&signatures](TRpcContext& ctx, const TRpcArgs& args) {
            return CheckSignature(signatures, ctx, args);
        },
        TAccess::ApplicationContext);
    // A note is its author's document, not the clinic's record: only its author changes, signs or
    // deletes it, whoever holds the record lock.
    const std::string byAuthor = "a note belongs to its author, who alone changes, signs or deletes it";
    // The author rule given as the reason is enforced in the handlers through WhyNotChangeable,
    // not by the table. A new handler that changes notes must call it too.
    table.AddWrite("NTQ CREATE RECORD", &CreateNote, NoLockBecause(byAuthor));
    table.AddWrite("NTQ UPDATE RECORD", &UpdateNote, NoLockBecause(byAuthor));
    // Wrapped in a lambda because SignNote needs the checker as an extra argument; the other note
    // writes fit the table's signature directly.
    table.AddWrite(
        "NTQ SIGN RECORD",
        [&signatures](TRpcContext& ctx, const TRpcArgs& args) { return SignNote(signatures, ctx, args); },
        NoLockBecause(byAuthor));
    table.AddWrite("NTQ DELETE RECORD", &DeleteNote, NoLockBecause(byAuthor));
}
