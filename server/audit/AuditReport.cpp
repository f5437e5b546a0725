/*
 * Prints the audit as text or CSV and deletes its rows past the retention period. Both work on two
 * tables, access_audit and audit, which the report merges into one list by time. Days are compared
 * as text on the first ten characters of a row's time, so a filter date has to be YYYY-MM-DD;
 * AuditDateProblem lets callers test that first.
 */
#include "server/audit/AuditReport.h"

#include "server/Log.h"
#include "server/audit/AccessLog.h"
#include "server/store/Database.h"

namespace {

// Quotes a field only when it holds a comma, quote or line end, doubling inner quotes: a"b becomes
// "a""b".
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string AuditDateProblem(const std::string& date) {
    const bool shape = date.size() == 10 && date[4] == '-' && date[7] == '-';
    bool digits = shape;
    for (std::size_t i = 0; shape && i < date.size(); ++i)
        if (i != 4 && i != 7 && (date[i] < '0' || date[i] > '9'))
            digits = false;
    if (!digits)
        return "a date is written YYYY-MM-DD, not \"" + EscapedLogText(date, 40) + "\"";
    // Only digits get this far, so stoi cannot throw here.
    const int month = std::stoi(date.substr(5, 2)), day = std::stoi(date.substr(8, 2));
    if (month < 1 || month > 12 || day < 1 || day > 31)
        return "there is no date " + date;
    return {};
}

std::size_t PrintAudit(TDatabase& db, const TAuditFilter& filter, std::ostream& out) {
    // Every value is bound: a name or date from the command line never becomes SQL. The text only
    // chooses between fixed forms: with a patient, each table is read through its patient index.
    const std::string ofPatient = filter.Patient != 0 ? " WHERE patient_id = ?1" : "";
    // The numbered parameters let one bound patient serve both inner selects and the outer test.
    // The left join keeps rows without a known user, though a user filter drops them, as a NULL
    // name matches nothing. Both end dates are included, and source then id settle equal times.
    TStatement st = db.Prepare(
        "SELECT r.at, COALESCE(u.name, ''), COALESCE(r.session_id, ''), r.peer, r.event, "
        "COALESCE(r.patient_id, ''), r.detail FROM ("
        "SELECT id, at, user_id, session_id, peer, event, patient_id, detail, 0 AS source FROM access_audit" +
        ofPatient +
        " UNION ALL "
        "SELECT id, at, user_id, session_id, peer, procedure, patient_id, detail, 1 FROM audit" +
        ofPatient +
        ") r LEFT JOIN users u ON u.id = r.user_id "
        "WHERE (?1 = 0 OR r.patient_id = ?1) AND (?2 = '' OR upper(u.name) = upper(?2)) "
        "AND (?3 = '' OR substr(r.at, 1, 10) >= ?3) AND (?4 = '' OR substr(r.at, 1, 10) <= ?4) "
        "ORDER BY r.at, r.source, r.id");
    st.Bind(1, filter.Patient).Bind(2, filter.User).Bind(3, filter.From).Bind(4, filter.To);
    if (filter.Csv)
        out << "at,user,session,address,what,patient,detail\r\n";
    std::size_t rows = 0;
    while (st.Step()) {
        ++rows;
        std::string fields[7];
        for (int i = 0; i < 7; ++i)
            fields[i] = st.Text(i);
        // A row with no patient whose detail is exactly "clinic" shows that word in the patient
        // column.
        if (fields[5].empty() && fields[6] == "clinic")
            fields[5] = "clinic";
        if (filter.Csv) {
            for (int i = 0; i < 7; ++i)
                out << (i ? "," : "") << CsvField(fields[i]);
            out << "\r\n";
            continue;
        }
        // One row, one line: what a client sent may be in a detail.
        std::string line;
        for (int i = 0; i < 7; ++i) {
            if (i)
                line += "  ";
            line += fields[i].empty() ? "-" : EscapedLogText(fields[i], 400);
        }
        out << line << '\n';
    }
    return rows;
}

// With keepDays 30 on 2026-03-31 the first day kept is 2026-03-01: rows of that day stay and those
// of 2026-02-28 go.
std::size_t ApplyAuditRetention(TDatabase& db, int keepDays, std::chrono::system_clock::time_point now) {
    if (keepDays <= 0)
        return 0;
    // The first day kept, as the rows write it; older rows (of both time forms) sort before it.
    const std::string firstKept = AuditTime(now - std::chrono::hours(24) * keepDays).substr(0, 10);
    TTransaction tx(db);
    // The delete triggers abort unless audit_purge holds a row, so this has to precede the
    // deletes.
    db.Exec("INSERT INTO audit_purge VALUES(1)");
    std::size_t deleted = 0;
    for (const char* sql : {"DELETE FROM access_audit WHERE substr(at, 1, 10) < ?",
                            "DELETE FROM audit WHERE substr(at, 1, 10) < ?"}) {
        TStatement st = db.Prepare(sql);
        st.Bind(1, firstKept);
        st.Run();
        deleted += static_cast<std::size_t>(db.Changes());
    }
    // Removed before the commit, as a marker left behind would let any later delete past the
    // triggers.
    db.Exec("DELETE FROM audit_purge");
    tx.Commit();
    return deleted;
}
