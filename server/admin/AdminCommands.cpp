/*
 * Creates a user together with codes, keys, context and default division as one unit. The name and
 * codes are checked before the database is touched; the remaining check and all the inserts then
 * share one transaction, which is committed last. The users row goes in first because the later
 * rows carry its id.
 */
#include "server/admin/AdminCommands.h"

#include "server/rpc/Dates.h"
#include "server/rpc/Pieces.h"
#include "server/store/Database.h"

#include <cctype>

std::int64_t AddUser(TDatabase& db, const TNewUser& user, const THashCost& cost) {
    if (user.Name.find(',') == std::string::npos || user.Name.find('^') != std::string::npos)
        throw EAdminRefused("the name must be written LAST,FIRST (without \"^\")");
    // The signature code is not held to this rule, as it may be empty.
    for (const std::string* code : {&user.Access, &user.Verify}) {
        if (code->size() < 6 || code->find_first_of("^; ") != std::string::npos)
            throw EAdminRefused(
                "access and verify codes need at least 6 characters and no blanks, \"^\" or \";\"");
    }
    TTransaction tx(db);
    {
        // Codes are looked up by a keyed value computed from the code, so the plain text is not
        // part of the query.
        TStatement st = db.Prepare("SELECT 1 FROM users WHERE access_lookup = ?");
        st.Bind(1, AccessLookup(AccessLookupKey(db), user.Access));
        if (st.Step())
            throw EAdminRefused("that access code is already in use");
    }
    // The highest id plus one: 42 after 41, and 1 in an empty table, where MAX gives NULL. Reading
    // it inside the transaction ties it to the insert below.
    const std::int64_t id = db.QueryInt("SELECT COALESCE(MAX(id), 0) + 1 FROM users", 0, 1);
    std::string name = NormalizeCode(user.Name);
    TStatement insert = db.Prepare(
        "INSERT INTO users(id, name, standard_name, verify_changed, verify_expired) VALUES(?, ?, ?, ?, 1)");
    insert.Bind(1, id).Bind(2, name).Bind(3, name).Bind(4,
                                                        IsoDate(LocalDate(std::chrono::system_clock::now())));
    insert.Run();
    SetUserCodes(db, id, user.Access, user.Verify, user.Signature, cost);
    TStatement key = db.Prepare("INSERT OR IGNORE INTO user_keys(user_id, key) VALUES(?, ?)");
    for (const std::string& k : user.Keys) {
        // The statement is reused for each key, and SQLite takes new bindings only after a reset.
        key.Reset();
        key.Bind(1, id).Bind(2, NormalizeCode(k));
        key.Run();
    }
    TStatement context =
        db.Prepare("INSERT INTO user_contexts(user_id, context) VALUES(?, 'KDTV ANTICOAGULATION CONTEXT')");
    context.Bind(1, id);
    context.Run();
    // The lowest division id becomes the default. A result of 0 is taken as "no divisions", and
    // the user is then created without one.
    const std::int64_t division = db.QueryInt("SELECT MIN(id) FROM divisions", 0, 0);
    if (division != 0) {
        TStatement st =
            db.Prepare("INSERT INTO user_divisions(user_id, division_id, is_default) VALUES(?, ?, 1)");
        st.Bind(1, id).Bind(2, division);
        st.Run();
    }
    tx.Commit();
    return id;
}
