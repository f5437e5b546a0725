/*
 * Fills an empty database with a small invented clinic, all of it in one transaction. LoadDemoData
 * refuses a database that is in use, then runs the steps of TDemo in an order where rows come
 * before the rows that name them: divisions before users, clinics before patients, patients before
 * their conditions. The steps share the database, the hash cost and one load day, from which dates
 * are counted as day offsets. Each patient's history is built by a method of its own, and Entry
 * turns one visit into matching flowsheet, comment, lab and appointment rows. Numbers such as
 * user, clinic and patient ids are repeated as literals across the steps and must agree.
 */
#include "server/demo/DemoData.h"

#include "server/DataFolder.h"
#include "server/rpc/Dates.h"
#include "server/rpc/Pieces.h"
#include "server/rpc/reads/Lexicon.h"
#include "server/store/Database.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

using std::chrono::year_month_day;

// Inserts one row: the values are bound in order (text, or whole numbers written as text).
struct TRow {
    TDatabase& Db;

    // Runs any statement that returns nothing of interest, updates included. The values must match
    // the question marks of the SQL in number and order, since nothing here compares the two.
    void Insert(std::string_view sql, const std::vector<std::string>& values) {
        TStatement st = Db.Prepare(sql);
        // SQLite numbers its parameters from 1, so values[0] goes to parameter 1.
        for (std::size_t i = 0; i < values.size(); ++i)
            st.Bind(static_cast<int>(i + 1), values[i]);
        st.Run();
    }
};

// Writes a number as text so that it fits the list of strings that Insert binds. SQLite turns such
// text back into an integer where the column has integer affinity.
std::string N(std::int64_t v) {
    return std::to_string(v);
}

// Holds what the loading steps share. It is built as an aggregate in LoadDemoData, so the order of
// the three fields is also the order of the initialisers there.
struct TDemo {
    // Not owned: the database must outlive this object, and its open transaction covers what the
    // steps write.
    TDatabase& Db;
    THashCost Cost;
    // Taken once for the whole load, so that the offsets of all steps count from the same day even
    // if midnight passes meanwhile.
    year_month_day Today;

    // Offset 0 is the load day, negative offsets lie in the past and positive ones in the future:
    // Day(-14) is two weeks ago.
    std::string Day(int offset) const { return IsoDate(AddDays(Today, offset)); }
    // The time of day is passed on as minutes since midnight: 9, 30 becomes 9 * 60 + 30 = 570.
    std::string DayAt(int offset, int hour, int minute) const {
        return IsoText(TDateTime{AddDays(Today, offset), hour * 60 + minute});
    }
    // Gives the same moment as DayAt for equal arguments, but in the number form that the
    // visit_datetime column of a flowsheet entry receives.
    std::string ServerNumber(int offset, int hour, int minute) const {
        return ServerDateNumber(TDateTime{AddDays(Today, offset), hour * 60 + minute});
    }

    void Exec(std::string_view sql, const std::vector<std::string>& values) { TRow{Db}.Insert(sql, values); }

    void Settings();
    void Divisions();
    void Users();
    void Clinics();
    void Indications();
    void Patients();
    void John();
    void Jane();
    void Maria();
    void Robert();
    void Harold();
    void Conditions();
    void Lexicon();

    // The status decides whether the visit counts as kept: with the default COMPLETE an
    // appointment is recorded too. Returns the id of the new entry, for rows that must point at
    // it.
    std::int64_t Entry(std::int64_t patient, int dayOffset, const std::string& inr,
                       const std::string& location, const std::string& phone, const std::string& fax,
                       const std::string& schedule, const std::string& weekly, const std::string& notice,
                       std::int64_t user, const std::string& indication, const std::string& goal,
                       int complexity, const std::string& clinic, const std::vector<std::string>& comments,
                       const std::string& status = "COMPLETE");
    void Text(std::int64_t patient, const std::string& kind, const std::vector<std::string>& lines);
    void User(std::int64_t id, const std::string& name, const std::string& title, const std::string& letter,
              const std::string& comment, const std::string& access, const std::string& verify,
              const std::string& signature, bool provider);
};

// The codes and patient numbers in this text are typed by hand, not taken from Users() and
// Patients(). Change them together, or the text will tell a new user something that does not work.
void TDemo::Settings() {
    // The demo's introduction text tells a new user which codes to type.
    const std::string intro =
        "Welcome to the Tavrel demonstration server.\n"
        "\n"
        "This server holds invented patients only. Sign on with one of the demo users:\n"
        "  Provider:    access code PROV1234   verify code PROV1234!!   (signature code PAULA123)\n"
        "  Pharmacist:  access code PHARM1234  verify code PHARM1234!!  (signature code PETE1234)\n"
        "  Expired:     access code EXPIRE123  verify code EXPIRE123!!  (must choose a new verify code)\n"
        "\n"
        "Demo patients: 100 (enrolled), 101 (new), 102 (complex), 103 (entry in progress), 104 (discharged).";
    // The key may already have a row, and a plain insert would then fail on the duplicate. The
    // upsert replaces the old text instead.
    Exec("INSERT INTO settings(key, value) VALUES('intro_text', ?) "
         "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
         {intro});
}

// The ids 1 and 2 are used as literals in Users(), where the users are assigned to their
// divisions.
void TDemo::Divisions() {
    Exec("INSERT INTO divisions(id, name, station) VALUES(?, ?, ?)", {"1", "TAVREL MEDICAL CENTER", "612"});
    Exec("INSERT INTO divisions(id, name, station) VALUES(?, ?, ?)", {"2", "TAVREL EAST CLINIC", "612GB"});
}

void TDemo::User(std::int64_t id, const std::string& name, const std::string& title,
                 const std::string& letter, const std::string& comment, const std::string& access,
                 const std::string& verify, const std::string& signature, bool provider) {
    // The name is bound twice, for name and standard_name. The load day becomes the day the verify
    // code was last changed, so it is as recent as the rest of the data.
    Exec("INSERT INTO users(id, name, standard_name, title, service_section, language, dtime, letter_name, "
         "comment_name, verify_changed, is_provider) VALUES(?, ?, ?, ?, 'ANTICOAGULATION', 'ENGLISH', 900, "
         "?, ?, ?, ?)",
         {N(id), name, name, title, letter, comment, Day(0), provider ? "1" : "0"});
    // The codes are left out of the insert above and handed to SetUserCodes with the hash cost, so
    // the row never receives them as plain columns. The call works by user id and therefore comes
    // after the insert.
    SetUserCodes(Db, id, access, verify, signature, Cost);
}

void TDemo::Users() {
    User(kDemoProviderId, "PROVIDER,PAULA", "PHYSICIAN", "Paula Provider, MD", "PAULA PROVIDER", "PROV1234",
         "PROV1234!!", "PAULA123", true);
    User(kDemoPharmacistId, "PHARMACIST,PETE", "CLINICAL PHARMACIST", "Pete Pharmacist, PharmD",
         "PETE PHARMACIST", "PHARM1234", "PHARM1234!!", "PETE1234", false);
    User(kDemoExpiredId, "EXPIRED,ERIN", "NURSE", "Erin Expired, RN", "ERIN EXPIRED", "EXPIRE123",
         "EXPIRE123!!", "ERIN1234", false);
    // Expiry is set by this flag alone: the change date of this user is the load day, as for the
    // other two.
    Exec("UPDATE users SET verify_expired = 1 WHERE id = ?", {N(kDemoExpiredId)});
    // The first value is the cosigner and the second the user who needs one: the pharmacist's
    // notes name the provider. Swapping the two would reverse the relation.
    Exec("UPDATE users SET requires_cosign = 1, default_cosigner = ? WHERE id = ?",
         {N(kDemoProviderId), N(kDemoPharmacistId)});

    // The provider gets three keys and the pharmacist one. The expired user gets none, so it
    // differs from the others in more than its verify code.
    for (const char* key : {"PROVIDER", "KDES", "JVPROGMODE"})
        Exec("INSERT INTO user_keys(user_id, key) VALUES(?, ?)", {N(kDemoProviderId), key});
    Exec("INSERT INTO user_keys(user_id, key) VALUES(?, ?)", {N(kDemoPharmacistId), "KDELSE"});

    // Each user has exactly one division marked as default, division 1. Only the pharmacist has a
    // second one, which gives the demo a user with a choice of division.
    Exec("INSERT INTO user_divisions(user_id, division_id, is_default) VALUES(?, 1, 1)",
         {N(kDemoProviderId)});
    Exec("INSERT INTO user_divisions(user_id, division_id, is_default) VALUES(?, 1, 1)",
         {N(kDemoPharmacistId)});
    Exec("INSERT INTO user_divisions(user_id, division_id, is_default) VALUES(?, 2, 0)",
         {N(kDemoPharmacistId)});
    Exec("INSERT INTO user_divisions(user_id, division_id, is_default) VALUES(?, 1, 1)", {N(kDemoExpiredId)});

    // All three users need a row here, the expired one included.
    for (std::int64_t id : {kDemoProviderId, kDemoPharmacistId, kDemoExpiredId})
        Exec("INSERT INTO user_contexts(user_id, context) VALUES(?, 'KDTV ANTICOAGULATION CONTEXT')",
             {N(id)});
}

void TDemo::Clinics() {
    // These two ids return in the clinic rows below as inr_order_item and cbc_order_item. The
    // second clinic names 501 but has 0 in place of 502, as it orders no blood counts.
    Exec("INSERT INTO orderable_items(id, name) VALUES(?, ?)", {"501", "PROTIME/INR"});
    Exec("INSERT INTO orderable_items(id, name) VALUES(?, ?)", {"502", "CBC WITH PLATELETS"});

    // Both clinics are inserted with this one statement, and their 41 values are matched to the
    // columns by position alone. A column added or moved here needs the same change in the
    // question marks and in both lists. Otherwise the later values slide into their neighbours'
    // columns, and as all of them are bound as text the compiler cannot notice.
    const char* columns =
        "INSERT INTO clinics(id, number, name, start_note_title, clinic_note_title, discharge_note_title, "
        "phone_simple_code, subsequent_office_code, phone_complex_code, orientation_class_code, "
        "initial_office_code, "
        "consult_resolution, encounter_credit, letter_visit_code, site_address1, site_address2, "
        "site_address3, "
        "letter_signer, letter_signer_title, letter_clinic_name, clinic_phone, clinic_fax, letter_heading, "
        "default_pill_strength, draw_time_mode, toll_free_phone, face_to_face_location, phone_location, "
        "no_credit_location, inr_order_item, cbc_order_item, line3_piece3, line3_piece4, encounter_code, "
        "consult_service, letter_template_folder, auto_primary_code, auto_primary_text, icd10, "
        "auto_secondary_code, "
        "auto_secondary_text) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, "
        "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
    // ICD-10 coded, encounter credit on, draw time of day, INR and CBC orders, consult resolution.
    Exec(columns, {"101;AC",
                   "101",
                   "ANTICOAGULATION CLINIC",
                   "ANTICOAGULATION START NOTE",
                   "ANTICOAGULATION CLINIC NOTE",
                   "ANTICOAGULATION DISCHARGE NOTE",
                   "99441",
                   "99212",
                   "99443",
                   "99078",
                   "99203",
                   "1",
                   "1",
                   "99499",
                   "Tavrel Medical Center",
                   "1200 Clinic Drive",
                   "Springfield, IL 62701",
                   "Paula Provider, MD",
                   "Director, Anticoagulation Clinic",
                   "Anticoagulation Clinic",
                   "217-555-0100",
                   "217-555-0101",
                   "TAVREL MEDICAL CENTER ANTICOAGULATION CLINIC",
                   "5",
                   "1",
                   "1-800-555-0199",
                   "240",
                   "241",
                   "242",
                   "501",
                   "502",
                   "",
                   "",
                   "323",
                   "ANTICOAGULATION CONSULT",
                   "",
                   "Z79.01",
                   "Long term (current) use of anticoagulants",
                   "1",
                   "Z51.81",
                   "Encounter for therapeutic drug level monitoring"});
    // ICD-9 coded, no encounter credit, no draw time, INR orders only.
    Exec(columns, {"102;EAST",
                   "102",
                   "COUMADIN CLINIC EAST",
                   "COUMADIN START NOTE",
                   "COUMADIN CLINIC NOTE",
                   "COUMADIN DISCHARGE NOTE",
                   "98966",
                   "99211",
                   "98968",
                   "99078",
                   "99202",
                   "0",
                   "0",
                   "99499",
                   "Tavrel East Clinic",
                   "45 Eastgate Road",
                   "Springfield, IL 62702",
                   "Pete Pharmacist, PharmD",
                   "Clinical Pharmacist",
                   "Coumadin Clinic East",
                   "217-555-0200",
                   "217-555-0201",
                   "TAVREL EAST COUMADIN CLINIC",
                   "2.5",
                   "0",
                   "",
                   "250",
                   "251",
                   "252",
                   "501",
                   "0",
                   "",
                   "",
                   "323",
                   "",
                   "",
                   "",
                   "",
                   "0",
                   "",
                   ""});
}

// The patients' records repeat some of these names and codes as literals, for example 'DVT' with
// I82.409, so a change here must be carried over to them.
void TDemo::Indications() {
    const std::vector<std::pair<std::string, std::string>> list = {
        {"A Fib", "I48.91"},
        {"A Flutter", "I48.92"},
        {"CVA", "I63.9"},
        {"DVT", "I82.409"},
        {"Hypercoag state", "D68.59"},
        {"PE", "I26.99"},
        {"TIA", "G45.9"},
        {"Valve-tissue", "Z95.4"},
        {"Valve-Mech", "Z95.2"},
        {"Long term anticoagulant use", "Z79.01"},
    };
    // The place in the list is the sort order, starting at 1: A Fib gets 1 and the tenth, long
    // term use, gets 10. Inserting an item shifts those after it.
    int order = 1;
    for (const auto& [name, code] : list)
        Exec("INSERT INTO indications(name, code, sort_order) VALUES(?, ?, ?)", {name, code, N(order++)});
}

// Records one visit across several tables so that they agree with each other. On the day of the
// visit the blood is taken at 8:30, the appointment is at 9:00 and the entry is written at 9:15.
// The lab row depends on there being an INR, and the appointment on the status. The clinic and
// patient must already be loaded.
std::int64_t TDemo::Entry(std::int64_t patient, int dayOffset, const std::string& inr,
                          const std::string& location, const std::string& phone, const std::string& fax,
                          const std::string& schedule, const std::string& weekly, const std::string& notice,
                          std::int64_t user, const std::string& indication, const std::string& goal,
                          int complexity, const std::string& clinic, const std::vector<std::string>& comments,
                          const std::string& status) {
    // Repeats the default pill strengths that Clinics() gives the two clinics, 2.5 for 102;EAST
    // and 5 for the other. It is not read from the database, so both places must change together.
    const std::string pill = clinic == "102;EAST" ? "2.5" : "5";
    // The weekly dose is bound before the schedule, the reverse of their order among the
    // parameters. Both are strings, so a mix-up would compile.
    Exec("INSERT INTO flowsheet_entries(patient_id, inr_date, inr_value, lab_location, lab_phone, lab_fax, "
         "pill_strength, weekly_dose, schedule, notice, visit_datetime, entered_by, indication, goal, "
         "timing_code, "
         "complexity, status, clinic_id, created_at, updated_at) "
         "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, '0', ?, ?, ?, ?, ?)",
         {N(patient), Day(dayOffset), inr, location, phone, fax, pill, weekly, schedule, notice,
          ServerNumber(dayOffset, 9, 15), N(user), indication, goal, N(complexity), status, clinic,
          DayAt(dayOffset, 9, 15), DayAt(dayOffset, 9, 15)});
    // Must be read before anything else is inserted: the comment lines below would replace the
    // last id with their own.
    const std::int64_t entry = Db.LastInsertId();
    // Lines are numbered from 1 within their entry. An empty list simply writes no lines.
    for (std::size_t i = 0; i < comments.size(); ++i)
        Exec("INSERT INTO flowsheet_comment_lines(entry_id, line_no, text) VALUES(?, ?, ?)",
             {N(entry), N(static_cast<std::int64_t>(i + 1)), comments[i]});
    // A visit without an INR, such as the discharge of patient 104, must not leave a lab result
    // with an empty value.
    if (!inr.empty()) {
        // Only these two location names count as local. Any other text, such as the name of an
        // outside laboratory, marks the result as outside.
        const bool local = location == "KWMC" || location == "PKWMC";
        Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location, entry_id) "
             "VALUES(?, 'INR', 'PT/INR', ?, ?, ?, ?, ?)",
             {N(patient), inr, DayAt(dayOffset, 8, 30), local ? "local" : "outside", location, N(entry)});
    }
    // An entry saved as TEMPSAVE is not finished, so its visit is not yet listed as kept. Its lab
    // result is written all the same.
    if (status == "COMPLETE")
        Exec("INSERT INTO appointments(patient_id, clinic_id, scheduled, status, entry_id) "
             "VALUES(?, ?, ?, 'kept', ?)",
             {N(patient), clinic, DayAt(dayOffset, 9, 0), N(entry)});
    return entry;
}

// Numbering starts at 1 on every call, so all lines of one kind for one patient belong in a single
// call. A second call would repeat the line numbers.
void TDemo::Text(std::int64_t patient, const std::string& kind, const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        Exec("INSERT INTO record_text_lines(patient_id, kind, line_no, text) VALUES(?, ?, ?, ?)",
             {N(patient), kind, N(static_cast<std::int64_t>(i + 1)), lines[i]});
}

void TDemo::Patients() {
    // The three values after the zip are bad_address, temp_address and the home phone. Patient 102
    // has "0", "1" for a temporary address and patient 103 "1", "0" for a bad one.
    const char* sql = "INSERT INTO patients(id, name, sex, ssn, dob, street1, street2, street3, city, state, "
                      "zip, bad_address, "
                      "temp_address, home_phone, work_phone, clinic_id) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                      "?, ?, ?, ?, ?, ?)";
    Exec(sql, {"100", "DOE,JOHN Q", "M", "123456789", "1950-03-14", "123 MAIN STREET", "", "", "SPRINGFIELD",
               "IL", "62701", "0", "0", "217-555-0142", "217-555-0199", "101;AC"});
    Exec(sql, {"101", "ROE,JANE", "F", "987654321", "1962-11-02", "77 ELM AVENUE", "APT 4B", "",
               "SPRINGFIELD", "IL", "62704", "0", "0", "217-555-0177", "", "101;AC"});
    Exec(sql,
         {"102", "SMITH,MARIA ELENA", "F", "555443333", "1944-07-21", "C/O ANA SMITH", "19 LAKEVIEW COURT",
          "UNIT 2", "CHATHAM", "IL", "62629", "0", "1", "217-555-0123", "217-555-0188", "101;AC"});
    Exec(sql, {"103", "BROWN,ROBERT", "M", "444556666", "1958-01-30", "8 OAK LANE", "", "", "ROCHESTER", "IL",
               "62563", "1", "0", "217-555-0160", "", "102;EAST"});
    Exec(sql, {"104", "GREEN,HAROLD", "M", "333221111", "1939-09-09", "402 PINE STREET", "", "",
               "SPRINGFIELD", "IL", "62703", "0", "0", "217-555-0111", "", "101;AC"});
    // The histories follow once all five patient rows are in, because each of them writes rows
    // that carry a patient number.
    John();
    Jane();
    Maria();
    Robert();
    Harold();
}

// Enrolled two years ago: an entry every 16 or 17 days with local INRs, four outside results (two
// in the last six months), comments, three complications, goal 2.0-3.0, next draw in two weeks.
void TDemo::John() {
    const std::string clinic = "101;AC";
    // Six values are bound: next draw, start, orientation, clinic, user and day of update. The
    // update day, -14, is that of the newest entry made below, so the record and its flowsheet
    // agree.
    Exec("INSERT INTO record_tops(patient_id, goal, indication, indication_code, next_draw, start_date, "
         "stop_date, "
         "duration, signed_agreement, orientation_date, complexity, message_permission, morning_meds, "
         "record_status, "
         "fee_basis, no_draw_days, bridging_eligible, clinic_id, updated_by, updated_at) "
         "VALUES(100, '2.0-3.0', 'A Fib', 'I48.91', ?, ?, 'Indefinite', 'Indefinite', 'Y', ?, 0, 2, 1, '', "
         "0, '', 0, "
         "?, ?, ?)",
         {DayAt(14, 9, 30), Day(-730), Day(-725), clinic, N(kDemoProviderId), Day(-14)});
    Text(100, "special",
         {"Takes warfarin with supper at 5 PM.", "Keeps a steady intake of green vegetables."});
    Text(100, "risks", {"History of GI bleed (2015).", "Hypertension, controlled."});

    // Listed from the oldest to the newest. The indexes tested in the loop point into this list,
    // so inserting a value moves the outside results and complications to other visits.
    const double inrs[] = {2.4, 2.8, 3.3, 2.1, 1.8, 2.6, 2.5, 3.1, 2.2, 2.9, 2.7, 1.7, 2.3, 2.6, 3.4,
                           2.8, 2.5, 2.0, 2.4, 2.9, 3.0, 2.2, 1.9, 2.5, 2.7, 2.6, 3.2, 2.4, 2.3, 2.8,
                           2.1, 2.5, 2.6, 3.5, 2.7, 2.2, 2.4, 2.9, 2.5, 2.6, 2.3, 2.8, 2.5, 2.4};
    const int count = static_cast<int>(std::size(inrs));
    for (int i = 0; i < count; ++i) {
        // Counts back from the newest visit in steps of 16 days, and every third visit is one day
        // earlier so that the spacing is not quite even. With 44 values, i = 43 gives -14, i = 42
        // gives -14 - 16 - 1 = -31, and i = 0 gives -14 - 688 - 1 = -703, still after the start of
        // therapy at -730.
        const int offset = -14 - (count - 1 - i) * 16 - (i % 3 == 0 ? 1 : 0);
        const double inr = inrs[i];
        // Indexes 9 and 21 fall on days -559 and -367, while 38 and 41 fall on days -94 and -46,
        // which makes those the recent pair.
        const bool outside = i == 9 || i == 21 || i == 38 || i == 41;
        std::string schedule = "5|5|5|5|5|5|5", weekly = "35";
        std::vector<std::string> comments;
        // The ends of the goal range belong to it: 2.0 and 3.0 keep the usual dose, 1.9 raises it
        // and 3.1 lowers it. The weekly total must be the sum of the seven daily doses. Raising
        // the first day gives 7.5 + 6 * 5 = 37.5, and lowering it gives 2.5 + 6 * 5 = 32.5.
        if (inr < 2.0) {
            schedule = "7.5|5|5|5|5|5|5";
            weekly = "37.5";
            comments = {"INR below goal. Missed one dose last week.", "Dose increased on Sundays."};
        } else if (inr > 3.0) {
            schedule = "2.5|5|5|5|5|5|5";
            weekly = "32.5";
            comments = {"INR above goal. Recent antibiotic course.",
                        "Dose reduced on Sundays; recheck in 2 weeks."};
        } else {
            comments = {"INR in goal. No change to dosing."};
        }
        const std::string value = NumberText(inr, 1);
        // An outside result comes with the laboratory's phone and fax, and is handled by the
        // pharmacist over the phone. A local one has neither number and is seen in clinic by the
        // provider. The location text is also what makes Entry mark the lab row as local or
        // outside.
        const std::int64_t entry =
            outside ? Entry(100, offset, value, "QUEST DIAGNOSTICS", "217-555-0300", "217-555-0301", schedule,
                            weekly, "Phone call", kDemoPharmacistId, "A Fib", "2.0-3.0", 0, clinic, comments)
                    : Entry(100, offset, value, "KWMC", "", "", schedule, weekly, "Seen in clinic",
                            kDemoProviderId, "A Fib", "2.0-3.0", 0, clinic, comments);
        // These three visits, on days -511, -271 and -62, each report an event that happened three
        // days before. The row points at the visit through the id that Entry returned.
        if (i == 12 || i == 27 || i == 40) {
            const char* description = i == 12   ? "Minor Bleed^"
                                      : i == 27 ? "MB:Other (add comment)^C:Nosebleed lasting 20 minutes^"
                                                : "Minor Bleed^C:Bruising on both forearms^";
            // The code has to fit the description chosen above for the same index: the two that
            // begin with "Minor Bleed" have 10, the other one 1.
            const int code = i == 12 ? 10 : i == 27 ? 1 : 10;
            Exec("INSERT INTO complications(patient_id, entry_id, code, event_date, description, created_by, "
                 "created_at) VALUES(100, ?, ?, ?, ?, ?, ?)",
                 {N(entry), N(code), Day(offset - 3), description, N(kDemoProviderId), DayAt(offset, 9, 20)});
        }
    }
    // One missed draw last year, the scheduled next draw, hematocrit results.
    Exec("INSERT INTO appointments(patient_id, clinic_id, scheduled, status) VALUES(100, ?, ?, 'missed')",
         {clinic, DayAt(-300, 9, 0)});
    // The same day and time as next_draw in the record above, 14 days ahead at 9:30. The two are
    // stored separately and must be changed together.
    Exec("INSERT INTO appointments(patient_id, clinic_id, scheduled, status) VALUES(100, ?, ?, 'scheduled')",
         {clinic, DayAt(14, 9, 30)});
    // This result and the next one belong to no flowsheet entry, so they are inserted directly and
    // without an entry_id, unlike the INRs that Entry writes.
    Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location) "
         "VALUES(100, 'HCT', 'HEMATOCRIT', '40.1', ?, 'local', 'KWMC')",
         {DayAt(-200, 8, 30)});
    Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location) "
         "VALUES(100, 'HCT', 'HEMATOCRIT', '41.2', ?, 'local', 'KWMC')",
         {DayAt(-60, 8, 30)});
}

// Not enrolled: the clinic receives a consult to start therapy.
void TDemo::Jane() {
    // The service is spelled as in the consult_service of clinic 101;AC, the clinic of this
    // patient. Neither a record nor a flowsheet entry is written, which is what leaves the patient
    // new.
    Exec("INSERT INTO consults(patient_id, service, title, requested_at, status) "
         "VALUES(101, 'ANTICOAGULATION CONSULT', 'Start warfarin for new atrial fibrillation', ?, 'pending')",
         {DayAt(-3, 14, 0)});
    Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location) "
         "VALUES(101, 'HGB', 'HEMOGLOBIN', '12.9', ?, 'local', 'KWMC')",
         {DayAt(-3, 10, 0)});
}

// Complex: mechanical valve, no draws on Tuesday and Thursday, a reminder due today, persons who may
// take messages, bridging with comments, and a temporary address.
void TDemo::Maria() {
    const std::string clinic = "101;AC";
    // One value more than for patient 100: the fourth, Day(0), is the reminder date, so the
    // reminder falls due on the load day. The text of that reminder is stored apart, by the
    // "reminder" call below.
    Exec("INSERT INTO record_tops(patient_id, goal, indication, indication_code, next_draw, start_date, "
         "stop_date, "
         "duration, signed_agreement, orientation_date, complexity, message_permission, morning_meds, "
         "record_status, "
         "fee_basis, reminder_date, no_draw_days, bridging_eligible, clinic_id, updated_by, updated_at) "
         "VALUES(102, '2.5-3.5', 'Valve-Mech', 'Z95.2', ?, ?, 'Indefinite', 'Lifelong', 'Y', ?, 1, 2, 0, '', "
         "0, ?, "
         "'24', 1, ?, ?, ?)",
         {DayAt(7, 10, 0), Day(-400), Day(-398), Day(0), clinic, N(kDemoProviderId), Day(-7)});
    Text(102, "special", {"Hard of hearing: speak slowly on the phone.", "Daughter manages the pill box."});
    Text(102, "risks", {"Mechanical mitral valve (2019).", "Chronic kidney disease stage 3.", "Fall risk."});
    Text(102, "people", {"ANA SMITH (DAUGHTER) 217-555-0124", "JOSE SMITH (HUSBAND)"});
    Text(102, "reminder",
         {"Check creatinine before the next dose change.", "Ask about the dental procedure date."});
    Text(102, "bridging",
         {"Bridge with enoxaparin 1 mg/kg every 12 hours around procedures.",
          "Hold warfarin 5 days before surgery; restart the evening after."});
    const double inrs[] = {2.9, 3.1, 2.4, 3.6, 3.0, 2.7, 3.2, 2.6, 3.3, 2.8, 3.0, 3.1};
    const int count = static_cast<int>(std::size(inrs));
    for (int i = 0; i < count; ++i) {
        // Visits are four weeks apart and end a week before loading: i = 11 gives -7 and i = 0
        // gives -7 - 11 * 28 = -315.
        const int offset = -7 - (count - 1 - i) * 28;
        const double inr = inrs[i];
        // The goal is higher here, 2.5 to 3.5 with both ends included. Only 2.4 falls below it and
        // only 3.6 above, so each of those comments appears once. Unlike for patient 100, the
        // schedule stays the same in all cases: five days of 5 and two of 2.5 make 30.
        const std::vector<std::string> comments =
            inr < 2.5
                ? std::vector<std::string>{"INR below goal. Bridging reviewed with the patient's daughter."}
            : inr > 3.5 ? std::vector<std::string>{"INR above goal. Hold one dose."}
                        : std::vector<std::string>{"INR in goal.", "Reviewed diet and fall precautions."};
        Entry(102, offset, NumberText(inr, 1), "KWMC", "", "", "5|5|2.5|5|5|2.5|5", "30",
              "Message left with daughter", kDemoProviderId, "Valve-Mech", "2.5-3.5", 1, clinic, comments);
    }
    // Repeats the next_draw of the record, 7 days ahead at 10:00, as a scheduled appointment.
    Exec("INSERT INTO appointments(patient_id, clinic_id, scheduled, status) VALUES(102, ?, ?, 'scheduled')",
         {clinic, DayAt(7, 10, 0)});
    Exec("INSERT INTO labs(patient_id, test, test_name, value, taken_at, source, location) "
         "VALUES(102, 'HGB', 'HEMOGLOBIN A', '11.4', ?, 'local', 'KWMC')",
         {DayAt(-35, 8, 0)});
}

// An entry in progress: today's outside-lab result was saved temporarily and waits to be completed.
void TDemo::Robert() {
    const std::string clinic = "102;EAST";
    // TEMPSAVE marks the record here, and the last entry below carries the same status: together
    // they show the work as unfinished. The start at -120 and the stop at 60 are 180 days apart,
    // matching the duration of 6 months.
    Exec("INSERT INTO record_tops(patient_id, goal, indication, indication_code, next_draw, start_date, "
         "stop_date, "
         "duration, signed_agreement, orientation_date, complexity, message_permission, morning_meds, "
         "record_status, "
         "fee_basis, no_draw_days, bridging_eligible, clinic_id, updated_by, updated_at) "
         "VALUES(103, '2.0-3.0', 'DVT', 'I82.409', ?, ?, ?, '6 months', 'N', ?, 0, 1, 0, 'TEMPSAVE', 0, '', "
         "0, ?, ?, ?)",
         {Day(0), Day(-120), Day(60), Day(-118), clinic, N(kDemoPharmacistId), Day(0)});
    const double inrs[] = {1.6, 2.2, 2.8, 2.5, 3.1, 2.4, 2.6};
    const int count = static_cast<int>(std::size(inrs));
    // Seven finished visits 16 days apart, counted forward from -112 to -112 + 6 * 16 = -16, which
    // leaves the load day free for the open entry. Seven doses of 2.5 make the 17.5 a week.
    for (int i = 0; i < count; ++i)
        Entry(103, -112 + i * 16, NumberText(inrs[i], 1), "KWMC", "", "", "2.5|2.5|2.5|2.5|2.5|2.5|2.5",
              "17.5", "Phone call", kDemoPharmacistId, "DVT", "2.0-3.0", 0, clinic,
              {"INR reviewed. Continue dosing."});
    // The last argument replaces the default status, so Entry writes the entry, its comments and
    // an outside lab result but no kept appointment. The third comment line is the pharmacist's
    // comment name as set in Users().
    Entry(103, 0, "2.7", "LABCORP", "217-555-0400", "217-555-0401", "2.5|2.5|2.5|2.5|2.5|2.5|2.5", "17.5",
          "Phone call", kDemoPharmacistId, "DVT", "2.0-3.0", 0, clinic,
          {"Outside lab result received by fax.", "Patient to be called back this afternoon.",
           "PETE PHARMACIST"},
          "TEMPSAVE");
}

// Discharged from the clinic: therapy stopped, no next draw.
void TDemo::Harold() {
    const std::string clinic = "101;AC";
    // The empty next_draw and the stop date 'Inactive' express the discharge. The update day,
    // -180, is that of the discharge entry below.
    Exec("INSERT INTO record_tops(patient_id, goal, indication, indication_code, next_draw, start_date, "
         "stop_date, "
         "duration, signed_agreement, orientation_date, complexity, message_permission, morning_meds, "
         "record_status, "
         "fee_basis, no_draw_days, bridging_eligible, clinic_id, updated_by, updated_at) "
         "VALUES(104, '2.0-3.0', 'PE', 'I26.99', '', ?, 'Inactive', '6 months', 'Y', ?, 2, 1, 0, '', 0, '', "
         "0, ?, ?, ?)",
         {Day(-365), Day(-363), clinic, N(kDemoProviderId), Day(-180)});
    const double inrs[] = {2.1, 2.6, 2.9, 2.4};
    // Visits on days -360, -315, -270 and -225. The bound is written out, so it must follow the
    // length of the list above.
    for (int i = 0; i < 4; ++i)
        Entry(104, -360 + i * 45, NumberText(inrs[i], 1), "KWMC", "", "", "5|5|5|5|5|5|5", "35",
              "Seen in clinic", kDemoProviderId, "PE", "2.0-3.0", 0, clinic, {"INR in goal."});
    // The next step of 45 days leads to -180, the discharge. The INR is empty, so Entry adds no
    // lab row, but the visit is complete and still counts as kept. The complexity of 2 is the same
    // as in the record above.
    Entry(104, -180, "", "KWMC", "", "", "", "---", "Discharged", kDemoProviderId, "PE", "2.0-3.0", 2, clinic,
          {"Six months of therapy completed. Discharged from the clinic."});
}

// Service connection and the visit-related condition questions that apply to some patients.
void TDemo::Conditions() {
    // The 30 percent is the sum of the two disabilities listed next, 10 and 20. For patient 102
    // the single one carries the full 50.
    Exec("INSERT INTO service_connection(patient_id, connected, percent) VALUES(100, 1, 30)", {});
    Exec("INSERT INTO rated_disabilities(patient_id, line_no, name, percent, connected) "
         "VALUES(100, 1, 'TINNITUS', 10, 1)",
         {});
    Exec("INSERT INTO rated_disabilities(patient_id, line_no, name, percent, connected) "
         "VALUES(100, 2, 'KNEE CONDITION', 20, 1)",
         {});
    for (const char* condition : {"SC", "AO"})
        Exec("INSERT INTO patient_conditions(patient_id, condition, applies) VALUES(100, ?, 1)", {condition});
    Exec("INSERT INTO service_connection(patient_id, connected, percent) VALUES(102, 1, 50)", {});
    Exec("INSERT INTO rated_disabilities(patient_id, line_no, name, percent, connected) "
         "VALUES(102, 1, 'HEART VALVE REPLACEMENT', 50, 1)",
         {});
    for (const char* condition : {"SC", "CV", "SHD"})
        Exec("INSERT INTO patient_conditions(patient_id, condition, applies) VALUES(102, ?, 1)", {condition});
    // Patient 101 gets an explicit row saying not connected, whereas patients 103 and 104 get no
    // row at all.
    Exec("INSERT INTO service_connection(patient_id, connected, percent) VALUES(101, 0, 0)", {});
}

// The terms come from a file installed with the program, not from this code, so this is the one
// step that depends on the installation.
void TDemo::Lexicon() {
    const std::filesystem::path file = ServerDataFolder() / "lexicon" / "anticoagulation_terms.tsv";
    // The demo is shown with its lexicon: without the file the load stops with the reason, rather
    // than leaving the look-up empty without a word.
    if (!std::filesystem::is_regular_file(file))
        throw EDemoRefused("the demo lexicon " + file.string() +
                           " cannot be read (is share/tavrel installed beside the program?); the demo "
                           "set was not loaded");
    LoadLexicon(Db, file.string());
}

} // namespace

// The checks come first and outside the transaction, so a refusal for existing data happens before
// anything is written.
void LoadDemoData(TDatabase& db, const THashCost& cost, TTimePoint loadDay) {
    // A single row in either table is enough to refuse: a database with one patient and no users
    // is not empty. The fixed user and patient numbers of the set could otherwise meet rows that
    // are already there.
    if (db.QueryInt("SELECT COUNT(*) FROM users", 0) != 0 ||
        db.QueryInt("SELECT COUNT(*) FROM patients", 0) != 0)
        throw EDemoRefused(
            "the database already holds users or patients; the demo set goes into an empty database");
    TTransaction tx(db);
    // The load day is turned into a local calendar date here, once, and everything dated in the
    // set follows from it.
    TDemo demo{db, cost, LocalDate(loadDay)};
    demo.Settings();
    demo.Divisions();
    // Needs the divisions, and comes before the patients, whose entries and records name these
    // users.
    demo.Users();
    demo.Clinics();
    demo.Indications();
    demo.Patients();
    demo.Conditions();
    demo.Lexicon();
    // Nothing is kept until this point. If a step throws, the commit is not reached and the rows
    // inserted so far are dropped, even when it is the lexicon at the very end that fails.
    tx.Commit();
}
