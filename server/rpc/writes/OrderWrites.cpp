// Lab orders for the next draw ("KDTV ORDER") and the completion of a pending consult with the
// visit's note ("KDTV CONCOMP"). Both answer "0^reason" when they refuse, which the client shows.
#include "server/rpc/writes/WriteGroups.h"

#include "server/rpc/writes/WriteSupport.h"
#include "server/store/Database.h"

namespace {

using namespace writes;

// A provider may order alone with either key (the client's provider choice relies on the same).
bool MayOrder(TDatabase& db, std::int64_t provider) {
    // The second key is looked up only when the first is not held.
    return UserHoldsKey(db, provider, "PROVIDER") || UserHoldsKey(db, provider, "KDES");
}

std::string PlaceOrder(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = RequirePatientId(ctx, args.Literal(0));
    TDatabase& db = ctx.Db();
    // Refusals from here on are audited under the patient, which is why the patient is established
    // before this helper is made.
    auto refuse = [&](const std::string& why) {
        ctx.Audit("KDTV ORDER", patient, "order refused: " + why);
        return "0^" + why;
    };
    const std::string providerText = args.Literal(1);
    const auto provider = ReadWholeNumber(providerText);
    // The ordering provider may be someone other than the caller. Both are stored: the caller as
    // ordered_by and this one as provider_id, and the key is required of the provider.
    if (!provider || !UserExists(db, *provider))
        return refuse("The ordering provider \"" + providerText + "\" is not a known user.");
    if (!MayOrder(db, *provider))
        return refuse(UserName(db, *provider) + " does not hold the key to order labs.");
    const std::string itemText = args.Literal(3);
    const auto item = ReadWholeNumber(itemText);
    // The number test comes first, so text that is not a number never reaches the query. An item
    // whose name is empty counts as not orderable.
    if (!item || db.QueryText("SELECT name FROM orderable_items WHERE id = ?", itemText).empty())
        return refuse("\"" + itemText + "\" is not an orderable item.");
    const auto due = ParseClientDate(args.Literal(4));
    if (!due)
        return refuse("The order date \"" + args.Literal(4) + "\" is not a date.");

    // A draw is ordered once: a repeat of the order for the same item and draw (a second try of the
    // completion) is answered with the order already placed.
    {
        // The due date is compared as text, so it must be written by IsoText here just as in the
        // insert below. Only unsigned orders count: once an order has another status, the same
        // request places a new one. Among several matches the highest id is answered.
        TStatement seen = db.Prepare("SELECT id FROM orders WHERE patient_id = ? AND item_id = ? AND due = ? "
                                     "AND status = 'unsigned' ORDER BY id DESC LIMIT 1");
        seen.Bind(1, patient).Bind(2, *item).Bind(3, IsoText(*due));
        if (seen.Step()) {
            // The id is copied out before Reset, which ends the read that the column value belongs
            // to.
            const std::int64_t placed = seen.Int(0);
            seen.Reset();
            ctx.Audit("KDTV ORDER", patient,
                      "order " + std::to_string(placed) + " already placed for this draw");
            return "1^" + std::to_string(placed);
        }
    }
    // The clinic is copied from the patient's row rather than taken from the request. The bindings
    // follow the question marks, not the column list: the patient id comes first among the columns
    // but is bound last, as number 7, in the WHERE clause.
    TStatement st =
        db.Prepare("INSERT INTO orders(patient_id, item_id, due, status, ordered_by, provider_id, clinic_id, "
                   "created_at, location) "
                   "SELECT id, ?, ?, 'unsigned', ?, ?, clinic_id, ?, ? FROM patients WHERE id = ?");
    st.Bind(1, *item).Bind(2, IsoText(*due)).Bind(3, ctx.UserId()).Bind(4, *provider).Bind(5, NowText(ctx));
    st.Bind(6, args.Literal(2)).Bind(7, patient);
    st.Run();
    const auto id = db.LastInsertId();
    ctx.Audit("KDTV ORDER", patient, "order " + std::to_string(id) + " placed");
    return "1^" + std::to_string(id);
}

std::string CompleteConsult(TRpcContext& ctx, const TRpcArgs& args) {
    TDatabase& db = ctx.Db();
    const std::string consultText = args.Literal(0);
    const std::string noteText = args.Literal(1);
    // The patient is passed in because it is not known at the first refusal; 0 is audited until
    // the consult has been read.
    auto refuse = [&](std::int64_t patient, const std::string& why) {
        ctx.Audit("KDTV CONCOMP", patient, "consult " + consultText + " not completed: " + why);
        return "0^" + why;
    };
    RequireCaller(ctx, args.Literal(2), "The user (parameter 3)");
    const auto consult = ReadWholeNumber(consultText);
    // 0 covers two cases with one test below: consult text that is not a number, and a number with
    // no row.
    std::int64_t patient = 0;
    std::string status;
    if (consult) {
        TStatement st = db.Prepare("SELECT patient_id, status FROM consults WHERE id = ?");
        st.Bind(1, *consult);
        if (st.Step()) {
            patient = st.Int(0);
            status = st.Text(1);
        }
    }
    if (patient == 0)
        return refuse(0, "There is no consult " + consultText + ".");
    // A second completion of the same consult stops here, so the first note and completion time
    // are not overwritten.
    if (status != "pending")
        return refuse(patient, "The consult is not pending.");
    const auto note = ReadWholeNumber(noteText);
    if (!note)
        return refuse(patient, "The note identifier \"" + noteText + "\" is not a number.");
    {
        TStatement st =
            db.Prepare("SELECT patient_id, COALESCE(author_id, 0), status FROM notes WHERE id = ?");
        st.Bind(1, *note);
        // Step must succeed before the status is read, and the short circuit ensures it. A deleted
        // note is reported like one that never existed.
        if (!st.Step() || st.Text(2) == "deleted")
            return refuse(patient, "There is no note " + noteText + ".");
        // Without this test a consult could be closed with a note about a different patient.
        if (st.Int(0) != patient)
            return refuse(patient, "The note is about another patient.");
        // The note's status is compared only with "deleted", so an unsigned note of the caller's
        // own completes the consult as well.
        if (st.Int(1) != ctx.UserId())
            return refuse(patient, "The note belongs to another author.");
    }

    TStatement st = db.Prepare("UPDATE consults SET status = 'complete', note_id = ?, completed_at = ?, "
                               "completed_by = ? WHERE id = ?");
    // The note link, time and user are written in the same statement as the status, so no consult
    // is marked complete here without them.
    st.Bind(1, *note).Bind(2, NowText(ctx)).Bind(3, ctx.UserId()).Bind(4, *consult);
    st.Run();
    ctx.Audit("KDTV CONCOMP", patient, "consult " + consultText + " completed with note " + noteText);
    return "1";
}

} // namespace

void RegisterOrderWrites(TProcedureTable& table) {
    // The lock is tied to argument 0, the same one PlaceOrder reads as the patient. Moving the
    // patient in the argument list means changing both.
    table.AddWrite("KDTV ORDER", &PlaceOrder, LockOfArgument(0));
    // Argument 0 is a consult number here, so it could not name the patient whose lock to check.
    table.AddWrite("KDTV CONCOMP", &CompleteConsult,
                   NoLockBecause("it completes the consult, not the patient's record, and only with the "
                                 "caller's own note of that patient"));
}
