// What the note signing steps read: whether a note needs a co-signer ("NTQ REQUIRES
// COSIGNATURE"), the user's default co-signer ("KDWTPP GETDCOS"), the co-signers to choose from
// ("KDWTPP GETCOS") and the patient's pending consults ("KDTVX CONSULT"); for support staff, a
// note as the server keeps it ("KDTVX NOTE", never called by the client; the programmer key only).
#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

using namespace reads;

namespace {

// How many co-signers one "KDWTPP GETCOS" answer lists.
constexpr int kCosignerPage = 44;

// Who may co-sign a note or sign an order: an active provider.
constexpr std::string_view kMayCosign =
    "u.signon_disabled = 0 AND (u.is_provider = 1 OR EXISTS (SELECT 1 FROM user_keys k "
    "WHERE k.user_id = u.id AND k.key = 'PROVIDER'))";

// "NTQ REQUIRES COSIGNATURE" (title, 0, user): "1" when the user's notes need a co-signer. The
// user defaults to the signed-on user.
std::string RequiresCosignature(TRpcContext& ctx, const TRpcArgs& args) {
    const auto named = WholeNumber(Trimmed(args.Literal(2)));
    const std::int64_t user = named && *named > 0 ? *named : ctx.UserId();
    TStatement st = ctx.Db().Prepare("SELECT requires_cosign FROM users WHERE id = ?");
    st.Bind(1, user);
    if (!st.Step())
        throw ERpcRefused("User " + std::to_string(user) + " is not known to this server.");
    return st.Int(0) != 0 ? "1" : "0";
}

// "KDWTPP GETDCOS": the signed-on user's default co-signer as id "^" name; empty when there is
// none or when that person may no longer co-sign.
std::string DefaultCosigner(TRpcContext& ctx, const TRpcArgs&) {
    TStatement st = ctx.Db().Prepare(
        std::string("SELECT u.id, u.name FROM users me JOIN users u ON u.id = me.default_cosigner "
                    "WHERE me.id = ? AND ") +
        std::string(kMayCosign));
    st.Bind(1, ctx.UserId());
    if (!st.Step())
        return {};
    return std::to_string(st.Int(0)) + "^" + OnePiece(st.Text(1));
}

// "KDWTPP GETCOS" (start text, direction, -): up to 44 people who may co-sign, as id "^" name
// "^" title, in the order of their names from the first name at or after the start text
// (direction -1: the names before it, backwards). The signed-on user is never offered.
std::string Cosigners(TRpcContext& ctx, const TRpcArgs& args) {
    const std::string from = UpperCase(Trimmed(args.Literal(0)));
    const bool backwards = Trimmed(args.Literal(1)) == "-1";
    std::string sql = "SELECT u.id, u.name, u.title FROM users u WHERE " + std::string(kMayCosign) +
                      " AND u.id <> ? AND " +
                      (backwards ? "upper(u.name) < ? ORDER BY upper(u.name) DESC, u.id DESC"
                                 : "upper(u.name) >= ? ORDER BY upper(u.name), u.id") +
                      " LIMIT ?";
    TStatement st = ctx.Db().Prepare(sql);
    st.Bind(1, ctx.UserId()).Bind(2, from).Bind(3, kCosignerPage);
    std::vector<std::string> lines;
    while (st.Step())
        lines.push_back(std::to_string(st.Int(0)) + "^" + OnePiece(st.Text(1)) + "^" + OnePiece(st.Text(2)));
    return JoinLines(lines);
}

// "KDTVX CONSULT" (patient, service): the patient's pending consults, one line each: id "^" id
// "^" request date "^" service "^" title; the completion step sends piece 2 back as the consult
// to complete. With a service, only consults to that service. "0" when there are none.
std::string PendingConsults(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = PatientArgument(ctx, args, 0);
    const std::string service = Trimmed(args.Literal(1));
    TStatement st = ctx.Db().Prepare(
        "SELECT id, requested_at, service, title FROM consults WHERE patient_id = ? AND status = 'pending' "
        "AND (? = '' OR upper(service) = upper(?)) ORDER BY requested_at, id");
    st.Bind(1, patient).Bind(2, service).Bind(3, service);
    std::vector<std::string> lines;
    while (st.Step()) {
        const std::string id = std::to_string(st.Int(0));
        lines.push_back(id + "^" + id + "^" + DisplayDate(st.Text(1)) + "^" + OnePiece(st.Text(2)) + "^" +
                        OnePiece(st.Text(3)));
    }
    if (lines.empty())
        return "0";
    return JoinLines(lines);
}

// The key of support staff (the call log viewer asks for it too).
constexpr char kProgrammerKey[] = "JVPROGMODE";

// "KDTVX NOTE" (note): the note as kept, for support staff checking what a client filed; any
// note, other authors' drafts and deleted notes too, so only a holder of the programmer key may
// read it, and every read is audited. The first line: id ^ patient ^ title ^ status ^ author id ^
// author ^ co-signer id ^ co-signer ^ location ^ visit location ^ visit ^ created ^ signed at ^
// signed by; then its text lines, exactly as they were sent. "0^reason" when there is no such note.
std::string NoteAsKept(TRpcContext& ctx, const TRpcArgs& args) {
    TDatabase& db = ctx.Db();
    {
        TStatement key = db.Prepare("SELECT 1 FROM user_keys WHERE user_id = ? AND key = ?");
        key.Bind(1, ctx.UserId()).Bind(2, kProgrammerKey);
        if (!key.Step())
            throw ERpcRefused("Reading a note as the server keeps it requires the security key " +
                              std::string(kProgrammerKey) + ".");
    }
    const auto id = WholeNumber(Trimmed(args.Literal(0)));
    if (!id || *id <= 0)
        return "0^The note identifier must be a whole number above 0.";
    TStatement st = db.Prepare(
        "SELECT n.patient_id, n.title, n.status, COALESCE(n.author_id, ''), COALESCE(a.name, ''), "
        "COALESCE(n.cosigner_id, ''), COALESCE(c.name, ''), n.location, n.visit_location, n.visit_string, "
        "n.created_at, n.signed_at, COALESCE(n.signed_by, '') FROM notes n "
        "LEFT JOIN users a ON a.id = n.author_id LEFT JOIN users c ON c.id = n.cosigner_id WHERE n.id = ?");
    st.Bind(1, *id);
    if (!st.Step()) {
        st.Reset();
        ctx.RecordAccess("KDTVX NOTE", 0, "note " + std::to_string(*id) + " asked for: there is none");
        return "0^There is no note " + std::to_string(*id) + ".";
    }
    const std::int64_t patient = st.Int(0);
    const std::string what =
        "note " + std::to_string(*id) + " read (" + st.Text(2) + ", author " + st.Text(3) + ")";
    std::string header = std::to_string(*id) + "^" + std::to_string(patient);
    for (int column = 1; column <= 12; ++column)
        header += "^" + OnePiece(st.Text(column));
    st.Reset();
    ctx.RecordAccess("KDTVX NOTE", patient, what);
    std::vector<std::string> lines{header};
    TStatement text = db.Prepare("SELECT text FROM note_text_lines WHERE note_id = ? ORDER BY line_no");
    text.Bind(1, *id);
    while (text.Step())
        lines.push_back(OneLine(text.Text(0)));
    return JoinLines(lines);
}

} // namespace

void RegisterNoteReadProcedures(TProcedureTable& table) {
    table.Add("NTQ REQUIRES COSIGNATURE", &RequiresCosignature, TAccess::ApplicationContext);
    table.Add("KDWTPP GETDCOS", &DefaultCosigner, TAccess::ApplicationContext);
    table.Add("KDWTPP GETCOS", &Cosigners, TAccess::ApplicationContext);
    table.Add("KDTVX CONSULT", &PendingConsults, TAccess::ApplicationContext);
    table.Add("KDTVX NOTE", &NoteAsKept, TAccess::ApplicationContext);
}
