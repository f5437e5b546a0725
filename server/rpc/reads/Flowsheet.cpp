// The flowsheet of past visits ("KDTV1 FLOWTT") and the outside INRs for the chart
// ("KDTV1 OUTINR").
#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ReadGroups.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

using namespace reads;

namespace {

bool IsOwnLaboratory(std::string_view location) {
    return location == "KWMC" || location == "PKWMC";
}

// Piece 4 of a header: the clinic's own laboratory by its name alone (the client compares the
// whole piece), an outside laboratory as name "|" phone "|" fax.
std::string LocationPiece(const std::string& name, const std::string& phone, const std::string& fax) {
    if (IsOwnLaboratory(name) || (phone.empty() && fax.empty()))
        return OnePiece(name);
    auto clean = [](const std::string& s) {
        std::string out = OnePiece(s);
        std::replace(out.begin(), out.end(), '|', ' ');
        return out;
    };
    return clean(name) + "|" + clean(phone) + "|" + clean(fax);
}

// The lines a stored complication report shows under "Complications Noted:". The report is kept
// as the client sent it: "MB:" entries for major bleeding, "C:" entries for comment lines, plain
// entries for minor bleeding and thrombotic events, each followed by "^".
std::vector<std::string> ComplicationLines(const std::string& eventDate, const std::string& description) {
    std::vector<std::string> lines;
    if (!eventDate.empty())
        lines.push_back("Complication date: " + DisplayDate(eventDate));
    std::vector<std::string> entries = SplitPieces(description, '^');
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string entry = Trimmed(OneLine(entries[i]));
        // A whole complication field ("11|3/4/2019^...") starts with the code and the date.
        if (i == 0 && entry.find('|') != std::string::npos && !entry.empty() &&
            std::isdigit(static_cast<unsigned char>(entry[0])))
            continue;
        if (entry.empty())
            continue;
        if (entry.rfind("MB:", 0) == 0)
            entry = "Major bleed: " + Trimmed(entry.substr(3));
        else if (entry.rfind("C:", 0) == 0)
            entry = "Comment: " + Trimmed(entry.substr(2));
        lines.push_back(entry);
    }
    return lines;
}

// "KDTV1 FLOWTT" (patient): one group per entry, oldest entry first (entry identifiers increase
// with each new entry): the header line (piece 14: the goal recorded with the visit), its comment
// lines, its complication lines. The counts in piece 1 are those of the lines that follow, so the
// reader never loses its place.
std::string Flowsheet(TRpcContext& ctx, const TRpcArgs& args) {
    const std::int64_t patient = PatientArgument(ctx, args, 0);
    TDatabase& db = ctx.Db();
    // Three queries for the whole flowsheet, each in entry order, walked side by side: a patient
    // of thousands of entries costs three index walks, not two lookups per entry.
    TStatement entries = db.Prepare(
        "SELECT f.id, f.inr_date, f.inr_value, f.lab_location, f.lab_phone, f.lab_fax, f.pill_strength, "
        "f.weekly_dose, f.schedule, f.notice, COALESCE(u.name, ''), f.timing_code, f.goal "
        "FROM flowsheet_entries f LEFT JOIN users u ON u.id = f.entered_by "
        "WHERE f.patient_id = ? ORDER BY f.id");
    entries.Bind(1, patient);
    // Ordered by the entry as the entries' index gives them: no sort of the lines.
    TStatement comments = db.Prepare("SELECT c.entry_id, c.text FROM flowsheet_entries f "
                                     "JOIN flowsheet_comment_lines c ON c.entry_id = f.id "
                                     "WHERE f.patient_id = ? ORDER BY f.id, c.line_no");
    comments.Bind(1, patient);
    TStatement complications =
        db.Prepare("SELECT c.entry_id, c.event_date, c.description FROM flowsheet_entries f "
                   "JOIN complications c ON c.entry_id = f.id "
                   "WHERE f.patient_id = ? ORDER BY f.id, c.id");
    complications.Bind(1, patient);
    bool moreComments = comments.Step();
    bool moreComplications = complications.Step();

    // The reply is written as it goes: a long flowsheet is tens of thousands of lines.
    std::string reply;
    std::vector<std::string> commentLines;
    std::vector<std::string> complicationLines;
    bool first = true;
    const auto startLine = [&reply, &first] {
        if (!first)
            reply += "\r\n";
        first = false;
    };
    while (entries.Step()) {
        const std::int64_t id = entries.Int(0);
        commentLines.clear();
        while (moreComments && comments.Int(0) < id)
            moreComments = comments.Step();
        for (; moreComments && comments.Int(0) == id; moreComments = comments.Step())
            commentLines.push_back(OneLine(comments.Text(1)));
        complicationLines.clear();
        while (moreComplications && complications.Int(0) < id)
            moreComplications = complications.Step();
        for (; moreComplications && complications.Int(0) == id; moreComplications = complications.Step())
            for (std::string& line : ComplicationLines(complications.Text(1), complications.Text(2)))
                complicationLines.push_back(std::move(line));

        startLine();
        reply += std::to_string(commentLines.size());
        reply += ',';
        reply += std::to_string(complicationLines.size());
        reply += '|';
        reply += DisplayDate(entries.Text(1));
        const auto piece = [&reply](std::string_view text) {
            reply += '^';
            reply += text;
        };
        // A stored text as one piece (as OnePiece makes it), written in place.
        const auto textPiece = [&reply, &entries](int column) {
            reply += '^';
            const std::size_t at = reply.size();
            reply += entries.Text(column);
            std::replace_if(
                reply.begin() + static_cast<std::ptrdiff_t>(at), reply.end(),
                [](char c) { return c == '\r' || c == '\n' || c == '^'; }, ' ');
        };
        piece(std::to_string(id));
        textPiece(2);
        piece(LocationPiece(entries.Text(3), entries.Text(4), entries.Text(5)));
        textPiece(6);
        textPiece(7);
        textPiece(8);
        textPiece(9);
        piece({});
        textPiece(10);
        piece({});
        piece({});
        textPiece(11);
        // The goal recorded with the visit (empty when none was), from which the client works
        // out the goal in force at each result for the time in therapeutic range.
        textPiece(12);
        for (const std::string& line : commentLines) {
            startLine();
            reply += line;
        }
        for (const std::string& line : complicationLines) {
            startLine();
            reply += line;
        }
    }
    return reply;
}

struct TOutsideInr {
    TDateTime When;
    std::string Value;
};

// "KDTV1 OUTINR" (the client's list "^" + ("^" INR "^" date) for each recent outside result on
// its flowsheet): the outside INRs for the chart, oldest first, so the last line is the newest;
// a result listed twice (same day, same value) is given once. Pairs whose date cannot be read
// are left out.
std::string OutsideInrs(TRpcContext&, const TRpcArgs& args) {
    std::vector<std::string> pieces = SplitPieces(args.Literal(0), '^');
    std::size_t at = 0;
    while (at < pieces.size() && pieces[at].empty())
        ++at;
    std::vector<TOutsideInr> results;
    for (; at + 1 < pieces.size(); at += 2) {
        const std::string value = Trimmed(pieces[at]);
        const auto when = ParseClientDate(Trimmed(pieces[at + 1]));
        if (value.empty() || !when)
            continue;
        results.push_back({*when, OnePiece(value)});
    }

    std::sort(results.begin(), results.end(), [](const TOutsideInr& a, const TOutsideInr& b) {
        return std::tie(a.When.Date, a.When.Minutes) < std::tie(b.When.Date, b.When.Minutes);
    });
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, std::string>> seen;
    for (const TOutsideInr& r : results) {
        const std::pair<std::string, std::string> key{IsoDate(r.When.Date), r.Value};
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        lines.push_back(r.Value + "^" + NumberText(ChartDayNumber(r.When)) + "^" + ShortDate(r.When.Date));
    }
    return JoinLines(lines);
}

} // namespace

void RegisterFlowsheetProcedures(TProcedureTable& table) {
    table.Add("KDTV1 FLOWTT", &Flowsheet, TAccess::ApplicationContext);
    table.Add("KDTV1 OUTINR", &OutsideInrs, TAccess::ApplicationContext);
}
