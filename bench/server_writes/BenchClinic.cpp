/*
 * Builds the benchmark database: the schema first, then the clinic, then for each session a user
 * with a context and codes, and a patient with a record top. Ids follow from the session number,
 * and codes from the tag and that number, so a benchmark can work them out again without reading
 * the database.
 */
#include "bench/server_writes/BenchClinic.h"

#include "server/signon/Credentials.h"
#include "server/store/Database.h"
#include "server/store/Schema.h"

std::string BenchAccessCode(const std::string& tag, int session) {
    return tag + "AC" + std::to_string(session);
}

std::string BenchVerifyCode(const std::string& tag, int session) {
    return tag + "VC" + std::to_string(session) + "!";
}

void BuildBenchClinic(const std::string& path, int sessions, const std::string& tag) {
    TDatabase db(path);
    MigrateSchema(db);
    db.Exec("INSERT INTO clinics(id, number, name, letter_heading) VALUES('1;1', 1, 'ANTICOAG CLINIC', "
            "'Clinic')");
    // Cheap hashes: the benchmarks measure the calls, not the sign-on.
    const THashCost cost{1, 8192};
    // One transaction around all the rows saves a separate commit for each insert.
    db.Exec("BEGIN");
    for (int s = 0; s < sessions; ++s) {
        // With tag BENCH, session 3 gets user 504, patient 1004 and the codes BENCHAC3 and
        // BENCHVC3!.
        const std::int64_t user = kBenchFirstUser + s;
        const std::int64_t patient = kBenchFirstPatient + s;
        TStatement u = db.Prepare("INSERT INTO users(id, name, comment_name) VALUES(?, ?, ?)");
        u.Bind(1, user).Bind(2, tag + ",USER" + std::to_string(s)).Bind(3, "bench" + std::to_string(s));
        u.Run();
        TStatement c = db.Prepare(
            "INSERT INTO user_contexts(user_id, context) VALUES(?, 'KDTV ANTICOAGULATION CONTEXT')");
        c.Bind(1, user);
        c.Run();
        SetUserCodes(db, user, BenchAccessCode(tag, s), BenchVerifyCode(tag, s), "", cost);
        TStatement p = db.Prepare("INSERT INTO patients(id, name, sex, clinic_id) VALUES(?, ?, 'M', '1;1')");
        p.Bind(1, patient).Bind(2, tag + ",PATIENT" + std::to_string(s));
        p.Run();
        TStatement t = db.Prepare(
            "INSERT INTO record_tops(patient_id, clinic_id, next_draw) VALUES(?, '1;1', '2030-01-15')");
        t.Bind(1, patient);
        t.Run();
    }
    db.Exec("COMMIT");
}
