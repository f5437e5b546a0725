#include "server/rpc/reads/Lexicon.h"

#include "server/rpc/Procedure.h"
#include "server/rpc/reads/ReadSupport.h"
#include "server/store/Database.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

using namespace reads;

namespace {

// A "-1" in the first piece marks a reply without a term; TermCode answers its failures the same
// way.
constexpr std::string_view kNoMatch = "-1^No matches found.";
// Compared letter for letter with the stored code_system, which the loader trims but does not
// change in case, so the lexicon file must spell both system names exactly like this.
constexpr std::string_view kIcd10 = "ICD-10-CM";
constexpr std::string_view kSnomed = "SNOMED CT";
// More words than this in one search text are not looked at.
constexpr std::size_t kMaximumSearchWords = 10;

struct TTerm {
    std::int64_t Id = 0;
    std::string Code;
    std::string Text;
    std::string System;
    std::string Target;
    std::string Ien;
    bool Group = false;
    // 0 stands for no group. The loader accepts only ids above 0, so no loaded term can be
    // mistaken for it.
    std::int64_t Parent = 0;
};

// The column order is what ReadTerm indexes by number, so the two change together. The text ends
// in a space so that callers can append their WHERE clause directly.
constexpr std::string_view kTermColumns = "SELECT id, code, text, code_system, target_code, code_ien, "
                                          "is_group, COALESCE(parent_id, 0) FROM lexicon ";

// The statement must stand on a row, that is, after a Step that returned true.
TTerm ReadTerm(const TStatement& st) {
    TTerm t;
    t.Id = st.Int(0);
    t.Code = st.Text(1);
    t.Text = st.Text(2);
    t.System = st.Text(3);
    t.Target = st.Text(4);
    t.Ien = st.Text(5);
    t.Group = st.Int(6) != 0;
    t.Parent = st.Int(7);
    return t;
}

std::vector<TTerm> ReadTerms(TStatement& st) {
    std::vector<TTerm> terms;
    while (st.Step())
        terms.push_back(ReadTerm(st));
    return terms;
}

// The values that begin with `prefix` (compared byte by byte) are those from `prefix` up to, not
// including, this text: the prefix with its last byte below 0xFF raised by one (and the bytes after
// it dropped); empty when there is no such byte (every text from the prefix on qualifies).
std::string PrefixEnd(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF)
        prefix.pop_back();
    if (!prefix.empty())
        prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

// Binds ?first and ?first+1 to the range of the values (upper case, as SQLite's upper() makes
// them) that begin with `text`: what a case-blind "begins with" compares, as an index range.
void BindPrefix(TStatement& st, int first, std::string_view text) {
    const std::string from = UpperCase(text);
    const std::string end = PrefixEnd(from);
    st.Bind(first, from);
    if (end.empty())
        st.BindBlob(first + 1, {}); // above every text
    else
        st.Bind(first + 1, end);
}

// The words a term is found by: the words of its text and its extra search words, upper case,
// split at everything that is not a letter or a digit.
std::set<std::string> Words(std::string_view text) {
    std::set<std::string> words;
    std::string word;
    for (char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            words.insert(word);
            word.clear();
        }
    }
    // The last word has no separator after it, so it is added here.
    if (!word.empty())
        words.insert(word);
    return words;
}

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

// An ICD-10-CM code or the start of one: a letter, a digit, then letters, digits and one dot.
bool LooksLikeIcdCode(std::string_view text) {
    // Two characters are enough: "I4" passes, and so does "E11.9" with its one dot. "E1.1.2" fails
    // on the second dot, and a text with a space fails in the loop.
    if (text.size() < 2 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::isdigit(static_cast<unsigned char>(text[1])))
        return false;
    int dots = 0;
    for (char c : text.substr(2)) {
        if (c == '.')
            ++dots;
        else if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return dots <= 1;
}

std::vector<TTerm> WordMatches(TDatabase& db, std::string_view text) {
    std::set<std::string> words = Words(text);
    std::optional<std::set<std::int64_t>> ids;
    std::size_t used = 0;
    TStatement st =
        db.Prepare("SELECT term_id FROM lexicon_words WHERE upper(word) >= ? AND upper(word) < ?");
    for (const std::string& word : words) {
        if (++used > kMaximumSearchWords)
            break;
        st.Reset();
        BindPrefix(st, 1, word);
        std::set<std::int64_t> found;
        while (st.Step())
            if (!ids || ids->count(st.Int(0)))
                found.insert(st.Int(0));
        ids = std::move(found);
        if (ids->empty())
            break;
    }
    std::vector<TTerm> terms;
    if (!ids)
        return terms;
    TStatement term = db.Prepare(std::string(kTermColumns) + "WHERE id = ?");
    for (std::int64_t id : *ids) {
        term.Reset();
        term.Bind(1, id);
        if (term.Step())
            terms.push_back(ReadTerm(term));
    }
    return terms;
}

std::vector<TTerm> CodeMatches(TDatabase& db, std::string_view text, TLexiconScope scope) {
    // Clinical concepts are found by their concept number or by the diagnosis code they map to.
    const bool byConcept = scope == TLexiconScope::ClinicalTerms && AllDigits(text);
    const std::string column = scope == TLexiconScope::Diagnoses || byConcept ? "code" : "target_code";
    TStatement st = db.Prepare(std::string(kTermColumns) + "WHERE code_system = ? AND upper(" + column +
                               ") >= ? AND upper(" + column + ") < ?");
    st.Bind(1, scope == TLexiconScope::Diagnoses ? kIcd10 : kSnomed);
    BindPrefix(st, 2, text);
    return ReadTerms(st);
}

// Diagnoses means any system other than SNOMED CT here, whereas CodeMatches asks for ICD-10-CM by
// name.
bool InScope(const TTerm& term, TLexiconScope scope) {
    return scope == TLexiconScope::Diagnoses ? term.System != kSnomed : term.System == kSnomed;
}

// A search text as it is compared: trimmed, upper case; empty when too short to match anything.
std::string SearchKey(std::string_view rawText) {
    std::string text = UpperCase(Trimmed(rawText));
    return text.size() < kMinimumSearchLength ? std::string() : text;
}

// The sub-terms of the group whose code the text is, in the order of their texts; none when the
// text is no group's code.
std::optional<std::vector<TTerm>> GroupMembers(TDatabase& db, const std::string& text) {
    TStatement group = db.Prepare("SELECT id FROM lexicon WHERE is_group = 1 AND upper(code) = ?");
    group.Bind(1, text);
    if (!group.Step())
        return std::nullopt;
    TStatement children =
        db.Prepare(std::string(kTermColumns) + "WHERE parent_id = ? ORDER BY upper(text), id");
    children.Bind(1, group.Int(0));
    return ReadTerms(children);
}

bool IsCodeSearch(const std::string& text, TLexiconScope scope) {
    return LooksLikeIcdCode(text) || (scope == TLexiconScope::ClinicalTerms && AllDigits(text));
}

// The found terms of the scope, without sub-terms whose group was found too: they are reached by
// expanding the group.
std::vector<TTerm> InScopeTerms(const std::vector<TTerm>& terms, TLexiconScope scope) {
    std::set<std::int64_t> groups;
    for (const TTerm& t : terms)
        if (t.Group)
            groups.insert(t.Id);
    std::vector<TTerm> result;
    for (const TTerm& t : terms)
        if (InScope(t, scope) && !(t.Parent != 0 && groups.count(t.Parent)))
            result.push_back(t);
    return result;
}

// The terms a search text matches, in the order of their texts.
std::vector<TTerm> MatchingTerms(TDatabase& db, std::string_view rawText, TLexiconScope scope) {
    const std::string text = SearchKey(rawText);
    if (text.empty())
        return {};
    if (auto members = GroupMembers(db, text))
        return std::move(*members);
    std::vector<TTerm> result =
        InScopeTerms(IsCodeSearch(text, scope) ? CodeMatches(db, text, scope) : WordMatches(db, text), scope);
    // Each text is put in upper case once, not at every comparison.
    std::vector<std::pair<std::string, std::size_t>> order;
    order.reserve(result.size());
    for (std::size_t i = 0; i < result.size(); ++i)
        order.emplace_back(UpperCase(result[i].Text), i);
    std::sort(order.begin(), order.end(), [&result](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : result[a.second].Id < result[b.second].Id;
    });
    std::vector<TTerm> sorted;
    sorted.reserve(result.size());
    for (const auto& [key, i] : order)
        sorted.push_back(std::move(result[i]));
    return sorted;
}

// Both forms have nine pieces. A group has "+" in place of an id and its code in piece 4, the text
// to search for to expand it; a single term has its target code in piece 6 and Ien in piece 9.
std::string ResultLine(const TTerm& t) {
    if (t.Group)
        return "+^" + OnePiece(t.Text) + "^" + t.System + "^" + t.Code + "^^^^^";
    return std::to_string(t.Id) + "^" + OnePiece(t.Text) + "^" + t.System + "^" + t.Code + "^^" + t.Target +
           "^^^" + t.Ien;
}

// Takes off line ends only. Tabs at the end of a line stand for empty last fields and must stay
// for the field count.
std::string StripRight(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == '\n'))
        s.pop_back();
    return s;
}

// An empty application is treated like "ICD". Any other unknown name is refused with an exception
// instead of an empty result.
TLexiconScope ScopeForApplication(const std::string& application, bool extended) {
    const std::string app = UpperCase(Trimmed(application));
    if (app == "ICD" || app == "RZMV" || app.empty())
        return extended ? TLexiconScope::Diagnoses : TLexiconScope::ClinicalTerms;
    throw ERpcRefused("The lexicon holds no terms for the application \"" + OneLine(application) + "\".");
}

bool TrueFlag(const std::string& text) {
    const std::string t = UpperCase(Trimmed(text));
    return t == "1" || t == "TRUE";
}

// "KDWLEX GETFREQ": text → how many terms it matches.
std::string GetFrequency(TRpcContext& ctx, const TRpcArgs& args) {
    return std::to_string(CountLexiconMatches(ctx.Db(), args.Literal(0)));
}

// "KDWVQE4 LEX": text, application ("ICD", "CHP", "RZMV"), date, extended (1/0), a flag.
// Clinical concepts unless extended, then coded diagnoses. Procedures are not held here, so
// "CHP" finds nothing. Every encounter date falls in the time of ICD-10-CM, the one diagnosis
// coding this lexicon carries, so the date does not change the answer.
std::string LexiconSearch(TRpcContext& ctx, const TRpcArgs& args) {
    const std::string application = UpperCase(Trimmed(args.Literal(1)));
    // Tested before the scope is chosen, because ScopeForApplication would refuse this
    // application.
    if (application == "CHP")
        return std::string(kNoMatch);
    const TLexiconScope scope = ScopeForApplication(application, TrueFlag(args.Literal(3)));
    return JoinLines(SearchLexicon(ctx.Db(), args.Literal(0), scope));
}

// "KDWLEX GETI10DX": text, date → ICD-10-CM diagnoses.
std::string Icd10Search(TRpcContext& ctx, const TRpcArgs& args) {
    return JoinLines(SearchLexicon(ctx.Db(), args.Literal(0), TLexiconScope::Diagnoses));
}

// "KDWVQE LEXCODE": term id, application, date → the diagnosis code the term stands for
// (a concept's target code) "^" text "^" code system; "-1^..." for an unknown term.
std::string TermCode(TRpcContext& ctx, const TRpcArgs& args) {
    const std::string idText = Trimmed(args.Literal(0));
    std::int64_t id = 0;
    auto [ptr, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    // The whole text must be a number: "12a" stops before its end, an empty text is an invalid
    // argument, and a number too big for 64 bits reports a range error.
    if (ec != std::errc() || ptr != idText.data() + idText.size())
        return "-1^The term identifier is not a number.";
    TStatement st = ctx.Db().Prepare(std::string(kTermColumns) + "WHERE id = ?");
    st.Bind(1, id);
    if (!st.Step())
        return "-1^No such term.";
    const TTerm t = ReadTerm(st);
    const bool isConcept = t.System == kSnomed;
    return (isConcept ? t.Target : t.Code) + "^" + OnePiece(t.Text) + "^" +
           (isConcept ? std::string(kIcd10) : t.System);
}

} // namespace

namespace reads {

// The result is never empty: without a match it holds the single "-1" line.
std::vector<std::string> SearchLexicon(TDatabase& db, std::string_view text, TLexiconScope scope) {
    std::vector<std::string> lines;
    for (const TTerm& t : MatchingTerms(db, text, scope))
        lines.push_back(ResultLine(t));
    if (lines.empty())
        lines.emplace_back(kNoMatch);
    return lines;
}

int CountLexiconMatches(TDatabase& db, std::string_view rawText) {
    // The terms of either scope, as the two searches would find them; the words are looked up once
    // for both.
    const std::string text = SearchKey(rawText);
    if (text.empty())
        return 0;
    if (auto members = GroupMembers(db, text))
        return static_cast<int>(members->size());
    std::optional<std::vector<TTerm>> wordMatches;
    std::set<std::int64_t> ids;
    for (TLexiconScope scope : {TLexiconScope::ClinicalTerms, TLexiconScope::Diagnoses}) {
        std::vector<TTerm> found;
        if (IsCodeSearch(text, scope)) {
            found = CodeMatches(db, text, scope);
        } else {
            if (!wordMatches)
                wordMatches = WordMatches(db, text);
            found = *wordMatches;
        }
        for (const TTerm& t : InScopeTerms(found, scope))
            ids.insert(t.Id);
    }
    return static_cast<int>(ids.size());
}

} // namespace reads

int LoadLexicon(TDatabase& db, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Cannot read the lexicon file " + path);

    // Line is kept for the second pass over the rows, where lineNo already stands at the end of
    // the file.
    struct TRow {
        int Line = 0;
        std::int64_t Id = 0;
        bool Group = false;
        std::string Parent, Text, System, Code, Target, Ien, Synonyms;
    };
    // The whole file is read and checked before the transaction begins, so a malformed line stops
    // the load with nothing written.
    std::vector<TRow> rows;
    std::string line;
    int lineNo = 0;
    bool headingSeen = false;
    while (std::getline(in, line)) {
        ++lineNo;
        line = StripRight(line);
        if (line.empty() || line[0] == '#')
            continue;
        // The first line that is neither empty nor a "#" comment is taken as the column heading
        // and skipped unchecked, so a file without a heading would lose its first term.
        if (!headingSeen) {
            headingSeen = true;
            continue;
        }
        const auto fail = [&](const std::string& why) {
            throw std::runtime_error(path + ":" + std::to_string(lineNo) + ": " + why);
        };
        std::vector<std::string> f = SplitPieces(line, '\t');
        if (f.size() < 8 || f.size() > 9)
            fail("expected 8 or 9 tab-separated fields, found " + std::to_string(f.size()));
        // The synonyms field may be missing; the resize makes f[8] exist and be empty.
        f.resize(9);
        TRow row;
        row.Line = lineNo;
        auto [ptr, ec] = std::from_chars(f[0].data(), f[0].data() + f[0].size(), row.Id);
        if (ec != std::errc() || ptr != f[0].data() + f[0].size() || row.Id <= 0)
            fail("the term id is not a positive number");
        if (f[1] != "T" && f[1] != "G")
            fail("the kind must be T or G");
        row.Group = f[1] == "G";
        row.Parent = Trimmed(f[2]);
        row.Text = Trimmed(f[3]);
        row.System = Trimmed(f[4]);
        // Codes are stored in upper case, like the search text that MatchingTerms compares them
        // with.
        row.Code = UpperCase(Trimmed(f[5]));
        row.Target = UpperCase(Trimmed(f[6]));
        row.Ien = Trimmed(f[7]);
        row.Synonyms = Trimmed(f[8]);
        if (row.Text.empty() || row.System.empty() || row.Code.empty())
            fail("text, code system and code must not be empty");
        // "^" separates the pieces of the replies.
        if (row.Text.find('^') != std::string::npos)
            fail("the text must not contain \"^\"");
        rows.push_back(std::move(row));
    }

    TTransaction tx(db);
    // An id already present is updated in place, and terms that the file does not mention stay as
    // they are. The parent is not set here; the second pass does that.
    TStatement upsert = db.Prepare(
        "INSERT INTO lexicon(id, code, text, code_system, is_group, target_code, code_ien, synonyms, snomed) "
        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT(id) DO UPDATE SET code = excluded.code, "
        "text = excluded.text, code_system = excluded.code_system, is_group = excluded.is_group, "
        "target_code = excluded.target_code, code_ien = excluded.code_ien, synonyms = excluded.synonyms, "
        "snomed = excluded.snomed");
    TStatement dropWords = db.Prepare("DELETE FROM lexicon_words WHERE term_id = ?");
    TStatement addWord = db.Prepare("INSERT OR IGNORE INTO lexicon_words(word, term_id) VALUES(?, ?)");
    for (const TRow& r : rows) {
        upsert.Reset();
        upsert.Bind(1, r.Id).Bind(2, r.Code).Bind(3, r.Text).Bind(4, r.System).Bind(5, r.Group ? 1 : 0);
        upsert.Bind(6, r.Target)
            .Bind(7, r.Ien)
            .Bind(8, r.Synonyms)
            .Bind(9, r.System == kSnomed ? r.Code : "");
        upsert.Run();
        // The old words go first, or a term whose text has changed would still be found by words
        // it no longer has.
        dropWords.Reset();
        dropWords.Bind(1, r.Id);
        dropWords.Run();
        // The space keeps the last word of the text from running into the first synonym.
        for (const std::string& word : Words(r.Text + " " + r.Synonyms)) {
            addWord.Reset();
            addWord.Bind(1, word).Bind(2, r.Id);
            addWord.Run();
        }
    }
    // Sub-terms name their group by its code; the group may stand anywhere in the file or be
    // loaded already.
    TStatement findGroup = db.Prepare("SELECT id FROM lexicon WHERE is_group = 1 AND upper(code) = upper(?)");
    TStatement setParent = db.Prepare("UPDATE lexicon SET parent_id = ? WHERE id = ?");
    for (const TRow& r : rows) {
        setParent.Reset();
        if (r.Parent.empty()) {
            // Clears a group left from an earlier load, since the upsert does not touch parent_id.
            setParent.BindNull(1);
        } else {
            findGroup.Reset();
            findGroup.Bind(1, r.Parent);
            if (!findGroup.Step())
                throw std::runtime_error(path + ":" + std::to_string(r.Line) + ": no group has the code " +
                                         r.Parent);
            if (findGroup.Int(0) == r.Id)
                throw std::runtime_error(path + ":" + std::to_string(r.Line) +
                                         ": a group cannot contain itself");
            setParent.Bind(1, findGroup.Int(0));
        }
        setParent.Bind(2, r.Id);
        setParent.Run();
    }
    // Reached only when each named group was found; an unknown group throws before the commit.
    tx.Commit();
    // Counts rows read, so an id given twice in the file counts twice, although the later row
    // overwrites the earlier one.
    return static_cast<int>(rows.size());
}

void RegisterLexiconProcedures(TProcedureTable& table) {
    table.Add("KDWLEX GETFREQ", &GetFrequency, TAccess::ApplicationContext);
    table.Add("KDWVQE4 LEX", &LexiconSearch, TAccess::ApplicationContext);
    table.Add("KDWLEX GETI10DX", &Icd10Search, TAccess::ApplicationContext);
    table.Add("KDWVQE LEXCODE", &TermCode, TAccess::ApplicationContext);
}
