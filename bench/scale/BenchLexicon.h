#pragma once
// A diagnosis lexicon of the size of ICD-10-CM with its clinical concepts, for the scale bench:
// 6,000 groups of 12 coded terms each and 12,000 concepts mapped to them, 90,000 terms with about
// 450,000 words, drawn from a vocabulary of 20,000 words by their frequency in use (a few words
// stand in thousands of terms, most in a handful). Loaded through the server's own loader.
#include <string>
#include <vector>

class TDatabase;

struct TBenchLexiconSearch {
    std::string Text;
    std::string What; // what kind of search it is, for the report
};

// Adds the lexicon (term ids from 20,000,000 on); `scratch` is a folder for the term file.
void AddBenchLexicon(TDatabase& db, const std::string& scratch);

// Searches as clinicians type them: words of common, middling and rare use, word beginnings,
// codes and group codes of the lexicon above.
std::vector<TBenchLexiconSearch> BenchLexiconSearches();
