/*
 * Generates a synthetic diagnosis lexicon as a tab-separated file, has LoadLexicon put it into the
 * database, and offers searches to time against it. A rank drawn by TWordDraw becomes a word
 * through WordOfRank, Text joins such words into a term, and GroupCode and TermCode give the
 * codes. One generator with a fixed start serves all rows in order, so each run writes the same
 * file. The searches other than the plain phrases call the same functions, and so follow a change
 * to them.
 */
#include "BenchLexicon.h"

#include "server/rpc/reads/Lexicon.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

constexpr int kGroups = 6000;
constexpr int kTermsPerGroup = 12;
constexpr int kConcepts = 12000;
constexpr int kVocabulary = 20000;
constexpr std::int64_t kFirstId = 20'000'000;

// Words of real use at the head of the vocabulary, the most frequent first.
const char* const kCommonWords[] = {
    "UNSPECIFIED",    "ACUTE",      "CHRONIC",    "LEFT",         "RIGHT",      "DISEASE",      "WITH",
    "WITHOUT",        "OTHER",      "VEIN",       "ARTERY",       "EMBOLISM",   "THROMBOSIS",   "DEEP",
    "HEART",          "FAILURE",    "VALVE",      "BILATERAL",    "LOWER",      "UPPER",        "EXTREMITY",
    "PULMONARY",      "CEREBRAL",   "INFARCTION", "HEMORRHAGE",   "ATRIAL",     "FIBRILLATION", "FLUTTER",
    "FEMORAL",        "POPLITEAL",  "ILIAC",      "TIBIAL",       "SUBSEQUENT", "ENCOUNTER",    "INITIAL",
    "SEQUELA",        "PROSTHETIC", "MECHANICAL", "COMPLICATION", "LONG",       "TERM",         "USE",
    "ANTICOAGULANTS", "HISTORY",    "PERSONAL",   "FAMILY",       "STATUS",     "TRANSPLANT",   "STENOSIS",
    "INSUFFICIENCY"};

// WordOfRank uses these as the digits of base 20, so the 20 written there must match the count
// here.
const char* const kSyllables[] = {"BA", "KE", "LO", "MI", "NU", "PA", "RE",  "SO",  "TI",  "VU",
                                  "DA", "FE", "GO", "HI", "JU", "ZA", "CRO", "STE", "PHY", "TRA"};

std::string WordOfRank(int rank) {
    constexpr int kCommon = static_cast<int>(sizeof kCommonWords / sizeof kCommonWords[0]);
    if (rank < kCommon)
        return kCommonWords[rank];
    std::string word;
    // Writes the rank in base 20, lowest digit first, and pads with BA, the zero digit, to at
    // least six letters. Rank 60 gives the digits 0 and 3, then a padding 0: BAMIBA.
    for (int n = rank; word.size() < 6 || n > 0; n /= 20)
        word += kSyllables[n % 20];
    return word;
}

// A rank drawn by frequency of use (Zipf): rank r about 1/(r+1) as often as the first.
class TWordDraw {
public:
    TWordDraw() {
        // The total, about 10.5 for 20,000 ranks, scales the shares to a sum of 1; rank 0 then
        // takes about 9.5% of the draws.
        double total = 0;
        for (int r = 0; r < kVocabulary; ++r)
            total += 1.0 / (r + 1);
        double sum = 0;
        FCumulative.reserve(kVocabulary);
        for (int r = 0; r < kVocabulary; ++r) {
            sum += 1.0 / (r + 1) / total;
            FCumulative.push_back(sum);
        }
    }
    int Next() {
        FState = FState * 6364136223846793005ULL + 1442695040888963407ULL;
        // The top 53 bits fit a double exactly and give a u from 0 up to, but not reaching, 1.
        const double u = static_cast<double>(FState >> 11) / 9007199254740992.0;
        int lo = 0, hi = kVocabulary - 1;
        // Finds the first rank whose cumulative share is at least u. As hi starts at the last
        // rank, a sum that rounding leaves just under 1 still yields a valid rank.
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (FCumulative[static_cast<std::size_t>(mid)] < u)
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

private:
    std::vector<double> FCumulative;
    std::uint64_t FState = 88172645463325252ULL;
};

std::string Text(TWordDraw& draw, int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
        std::string word = WordOfRank(draw.Next());
        // Setting bit 0x20 turns an ASCII capital into its small letter, which relies on the words
        // holding only A to Z.
        for (std::size_t c = 1; c < word.size(); ++c) // as written: "Acute"
            word[c] = static_cast<char>(word[c] | 0x20);
        text += (i ? " " : "") + word;
    }
    return text;
}

// The letter changes fastest, then the two digits, then the last one, which steps up every 2,600
// groups, so no two groups share a code. Group 2024 has remainder 22 and quotient 77: W77.0.
std::string GroupCode(int group) {
    char code[16];
    std::snprintf(code, sizeof code, "%c%02d.%d", 'A' + group % 26, (group / 26) % 100, group / 2600);
    return code;
}

// The term must lie in 0 to 11, which caps kTermsPerGroup at 12. Term 5 of group 77 is Z02.05.
std::string TermCode(int group, int term) {
    return GroupCode(group) + "0123456789AB"[term];
}

} // namespace

void AddBenchLexicon(TDatabase& db, const std::string& scratch) {
    const std::string path = scratch + "/bench-lexicon.tsv";
    {
        // The inner block closes, and so flushes, the file before LoadLexicon reads it.
        std::ofstream out(path, std::ios::binary);
        out << "id\tkind\tparent\ttext\tsystem\tcode\ttarget\tien\tsynonyms\n";
        TWordDraw draw;
        std::int64_t id = kFirstId;
        for (int g = 0; g < kGroups; ++g) {
            out << id++ << "\tG\t\t" << Text(draw, 3) << "\tICD-10-CM\t" << GroupCode(g) << "\t\t\t\n";
            for (int t = 0; t < kTermsPerGroup; ++t, ++id)
                out << id << "\tT\t" << GroupCode(g) << "\t" << Text(draw, 5) << "\tICD-10-CM\t"
                    << TermCode(g, t) << "\t" << TermCode(g, t) << "\t" << id - kFirstId << "\t\n";
        }
        for (int c = 0; c < kConcepts; ++c) {
            // 7 shares no factor with 6,000, so 12,000 concepts reach every group exactly twice.
            // Concept 1 falls on group 7 and term 1, with target H00.01.
            const int g = (c * 7) % kGroups;
            out << id++ << "\tT\t\t" << Text(draw, 5) << "\tSNOMED CT\t" << 710000000 + c * 13 << "\t"
                << TermCode(g, c % kTermsPerGroup) << "\t\t\n";
        }
    }
    LoadLexicon(db, path);
    std::filesystem::remove(path);
}

std::vector<TBenchLexiconSearch> BenchLexiconSearches() {
    return {
        {"atrial fib", "two middling words, the second by its start"},
        {"deep vein thromb", "three words of common use"},
        {"pulmonary embolism", "two words of common use"},
        {WordOfRank(400), "one word of middling use"},
        {WordOfRank(5000), "one word of rare use"},
        {WordOfRank(2000).substr(0, 4), "the start of a word"},
        {WordOfRank(60) + " " + WordOfRank(900), "two words"},
        {GroupCode(123).substr(0, 3), "a code's start"},
        {GroupCode(2024), "a group's code (its sub-terms)"},
        {TermCode(77, 5), "a whole code"},
    };
}
