#pragma once
// The diagnosis lexicon: loading terms from a data file and searching them.
//
// A term is either a coded diagnosis (ICD-10-CM), a clinical concept (SNOMED CT) mapped to an
// ICD-10-CM target, or a group ("+" on the wire) whose sub-terms are fetched by the group's code.
#include <string>
#include <string_view>
#include <vector>

class TDatabase;
class TProcedureTable;

// Loads the terms of a lexicon file (tab-separated: id, kind, parent group code, text, code
// system, code, target code, internal code number, extra search words; "#" lines are comments,
// the first other line is the heading). Terms already present with the same id are updated, so
// loading twice changes nothing. Returns the number of terms read; throws std::runtime_error
// naming the file and line when the file cannot be read or a row is malformed.
int LoadLexicon(TDatabase& db, const std::string& path);

namespace reads {

// Which terms a search looks at.
enum class TLexiconScope {
    ClinicalTerms, // SNOMED CT concepts
    Diagnoses      // ICD-10-CM codes and their groups
};

// Search texts shorter than this (after trimming) match nothing.
inline constexpr std::size_t kMinimumSearchLength = 2;

// The result lines of a search (pieces: id or "+", text, code system, code, -, target code, -,
// -, internal code number), or the single line "-1^No matches found." A search text equal to a
// group's code gives that group's sub-terms.
std::vector<std::string> SearchLexicon(TDatabase& db, std::string_view text, TLexiconScope scope);

// How many terms a search text matches in either scope.
int CountLexiconMatches(TDatabase& db, std::string_view text);

} // namespace reads

void RegisterLexiconProcedures(TProcedureTable& table);
