// The encounter data of a completed visit, "KDTVX VQESET".
#include "server/rpc/writes/WriteGroups.h"

#include "server/rpc/writes/WriteSupport.h"
#include "server/store/Database.h"

namespace {

using namespace writes;

// The visit-related condition answers: "^SC~a^AO~b..." with each answer empty, 0 or 1.
void CheckConditions(const std::string& text) {
    if (text.empty())
        return;
    const auto items = SplitPieces(text, '^');
    // Text that starts with "^" splits into an empty first item, so "^SC~1^AO~" gives "", "SC~1"
    // and "AO~". The loop below can therefore start at 1, while "SC~1" without the caret is
    // refused here.
    if (!items[0].empty())
        Refuse("The condition answers (part 5 of the visit string) must begin with \"^\".");
    for (std::size_t i = 1; i < items.size(); ++i) {
        // "AO~" passes as a question left unanswered; "SC" and "SC~2" are refused. The code before
        // "~" only has to be non-empty, it is not compared with a list of conditions.
        const auto pair = SplitPieces(items[i], '~');
        if (pair.size() != 2 || pair[0].empty() || (!pair[1].empty() && pair[1] != "0" && pair[1] != "1"))
            Refuse("The condition answer \"" + items[i] +
                   "\" (part 5 of the visit string) is not code~answer.");
    }
}

// Checks the whole call before the first write, so a refused argument leaves the stored encounter
// as it was.
std::string StoreEncounter(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatientId(ctx, args.Literal(0));
    const auto visit = RequirePieces(args.Literal(1), 5, "The visit string (parameter 2)", '|');
    // The provider is the user, or the co-signer (or ordering provider) "~" the user.
    const auto provider = SplitPieces(visit[0], '~');
    if (provider.size() > 2)
        Refuse("The provider (part 1 of the visit string) must be a user or cosigner~user.");
    // The last piece is the user in both forms: "34" and "12~34" each check 34 against the caller,
    // and 12 is then looked up as the co-signer.
    RequireCaller(ctx, provider.back(), "The provider (part 1 of the visit string)");
    std::int64_t cosigner = 0;
    if (provider.size() == 2) {
        const auto id = ReadWholeNumber(provider[0]);
        if (!id || !UserExists(ctx.Db(), *id))
            Refuse("The co-signer \"" + provider[0] + "\" (part 1 of the visit string) is not a known user.");
        cosigner = *id;
    }
    CheckConditions(visit[4]);
    const std::string location = args.Literal(2);
    const std::string visitDateTime = args.Literal(3);
    if (!ParseServerDateNumber(visitDateTime))
        Refuse("The visit date/time (parameter 4) must be a server date number (found \"" + visitDateTime +
               "\").");
    const std::string category = args.Literal(4);
    if (category.empty())
        Refuse("The visit category (parameter 5) is empty.");

    // One encounter per visit: a repeat of the visit's encounter call (a second try of the
    // completion) is saved over the encounter already stored for it, which takes the values sent now.
    std::int64_t stored = 0;
    {
        // The date/time is matched as the text sent, so a repeat is recognised only when it is
        // written exactly as before. If several rows match, the newest is taken.
        TStatement seen = ctx.Db().Prepare(
            "SELECT id FROM encounters WHERE patient_id = ? AND visit_datetime = ? ORDER BY id DESC LIMIT 1");
        seen.Bind(1, patient).Bind(2, visitDateTime);
        if (seen.Step())
            stored = seen.Int(0);
    }
    // Both statements number the shared values ?1 to ?15 alike, so one set of binds serves either;
    // keep them in step when adding a column. A repeat also replaces created_by and created_at.
    TStatement st =
        stored != 0 ? ctx.Db().Prepare(
                          "UPDATE encounters SET patient_id = ?1, provider_id = ?2, cosigner_id = ?3, "
                          "visit_type = ?4, indication_code = ?5, conditions = ?6, location = ?7, "
                          "visit_datetime = ?8, category = ?9, auto_primary = ?10, auto_secondary = ?11, "
                          "created_by = ?12, created_at = ?13, encounter_code = ?14, indication_text = ?15 "
                          "WHERE id = ?16")
                    : ctx.Db().Prepare(
                          "INSERT INTO encounters(patient_id, provider_id, cosigner_id, "
                          "visit_type, indication_code, conditions, "
                          "location, visit_datetime, category, auto_primary, auto_secondary, "
                          "created_by, created_at, encounter_code, "
                          "indication_text) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
                          "?14, ?15)");
    st.Bind(1, patient).Bind(2, ctx.UserId());
    if (cosigner != 0)
        st.Bind(3, cosigner);
    else
        st.BindNull(3);
    // The bind numbers do not follow the visit string: its second piece, the encounter code, is
    // bound last as ?14.
    st.Bind(4, visit[2])
        .Bind(5, std::string(TrimBlanks(visit[3])))
        .Bind(6, visit[4])
        .Bind(7, location)
        .Bind(8, visitDateTime);
    st.Bind(9, category).Bind(10, args.Literal(6)).Bind(11, args.Literal(7)).Bind(12, ctx.UserId());
    st.Bind(13, NowText(ctx)).Bind(14, visit[1]).Bind(15, args.Literal(5));
    // Only the UPDATE has a ?16.
    if (stored != 0)
        st.Bind(16, stored);
    st.Run();
    // The last insert id names this encounter only after an INSERT; a repeat keeps the id found
    // above.
    const auto id = stored != 0 ? stored : ctx.Db().LastInsertId();
    ctx.Audit("KDTVX VQESET", patient,
              "encounter " + std::to_string(id) + (stored != 0 ? " (repeat of the visit's encounter)" : ""));
    return "1";
}

} // namespace

void RegisterEncounterWrites(TProcedureTable& table) {
    // The lock is keyed on argument 0, the patient, because looking for a stored encounter and
    // then inserting one are separate steps that two calls for the same visit must not interleave.
    table.AddWrite("KDTVX VQESET", &StoreEncounter, LockOfArgument(0));
}
