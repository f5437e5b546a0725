// The diagnosis lexicon: the shipped file, loading, and the four search procedures.
#include "ReadsFixture.h"

#include "server/rpc/reads/Lexicon.h"
#include "server/store/Schema.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>

namespace {

// Drives the lexicon's remote procedures against a database that the fixture's constructor fills
// from the lexicon file before each test body runs. Replies are lines of pieces separated by
// carets; Search fetches them for one text and Codes reduces them to the set of codes, while other
// checks query the tables directly. One group of tests covers the load itself, with its counts, a
// repeated load and refused files. The rest compare replies between scopes, before and after a
// schema migration, and against a stored fingerprint. Changing the lexicon file can therefore
// change expected results here.
class LexiconTest : public TReadsTest {
protected:
    LexiconTest() { LoadLexicon(Db(), LexiconFile()); }

    // The fourth argument picks the scope: "1" searches the diagnoses (ICD-10-CM), "0" the
    // clinical terms (SNOMED CT). A search without a match still returns one line, "-1^No matches
    // found.", so a non-empty result alone does not prove a hit.
    std::vector<std::string> Search(const std::string& text, const std::string& extended = "1") {
        return Call("KDWVQE4 LEX", {text, "ICD", "3260310.1", extended, "1"}).Lines();
    }
    // Takes the fourth piece of each line. Being a set, the result ignores order and repeats, so
    // tests that care about either compare the lines themselves.
    static std::set<std::string> Codes(const std::vector<std::string>& lines) {
        std::set<std::string> codes;
        for (const auto& l : lines)
            codes.insert(PieceOf(l, 4));
        return codes;
    }
};

TEST_F(LexiconTest, ShippedFileHoldsUniqueIcd10CodesGroupsAndConcepts) {
    const auto count = [&](const char* sql) { return Db().QueryInt(sql, 0); };
    EXPECT_GE(count("SELECT COUNT(*) FROM lexicon WHERE code_system = 'ICD-10-CM' AND is_group = 0"), 300);
    // The inner query yields one row for each code held by more than one term, so zero rows means
    // the codes are unique. Groups are left out, so a group may share its code with a term.
    EXPECT_EQ(
        count(
            "SELECT COUNT(*) FROM (SELECT code FROM lexicon WHERE code_system = 'ICD-10-CM' AND is_group = 0 "
            "GROUP BY code HAVING COUNT(*) > 1)"),
        0);
    // Counts a group only when some row names it as parent; groups without sub-terms do not help
    // reach the ten.
    EXPECT_GE(
        count("SELECT COUNT(*) FROM lexicon WHERE is_group = 1 AND id IN (SELECT parent_id FROM lexicon)"),
        10);
    EXPECT_GE(count("SELECT COUNT(*) FROM lexicon WHERE code_system = 'SNOMED CT' AND target_code <> ''"),
              10);
    for (const char* code :
         {"I48.91", "I82.401", "I26.99", "Z95.2", "Z95.4", "Z79.01", "G45.9", "D68.51", "R58"})
        EXPECT_FALSE(Db().QueryText("SELECT text FROM lexicon WHERE code = ?", code).empty()) << code;
}

TEST_F(LexiconTest, LoadingTwiceChangesNothing) {
    const auto before = Db().QueryInt("SELECT COUNT(*) FROM lexicon_words", 0);
    // The constructor has already loaded the file once, so this is the second load. Its return
    // value must equal the whole table's row count, which would fail if the terms were added
    // beside the old ones.
    const int terms = LoadLexicon(Db(), LexiconFile());
    EXPECT_EQ(Db().QueryInt("SELECT COUNT(*) FROM lexicon", 0), terms);
    EXPECT_EQ(Db().QueryInt("SELECT COUNT(*) FROM lexicon_words", 0), before);
}

TEST_F(LexiconTest, MalformedFilesAreRefusedNamingTheLine) {
    struct TCase {
        const char* Body;
        const char* Expected;
    };
    // Each body has a header line and then one bad line. The first has seven fields instead of
    // eight or nine; the others have eight and break a single rule each. The fourth starts with a
    // "#" line and expects ":3:", so comment lines count towards the reported line number.
    const TCase cases[] = {
        {"h\n1\tT\t\tText\tICD-10-CM\tA00\tA00\n", ":2: expected 8 or 9"},
        {"h\nx\tT\t\tText\tICD-10-CM\tA00\tA00\t1\n", ":2: the term id"},
        {"h\n1\tQ\t\tText\tICD-10-CM\tA00\tA00\t1\n", ":2: the kind"},
        {"# c\nh\n1\tT\t\t\tICD-10-CM\tA00\tA00\t1\n", ":3: text, code system and code"},
        {"h\n1\tT\tZZ9\tText\tICD-10-CM\tA00\tA00\t1\n", ":2: no group has the code ZZ9"},
    };
    const std::string path = FServer.DatabasePath() + ".lexicon.tsv";
    for (const TCase& c : cases) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadLexicon opens it.
        std::ofstream(path, std::ios::binary) << c.Body;
        try {
            LoadLexicon(Db(), path);
            // Reached only when the load did not throw; without it an accepted bad file would pass
            // unnoticed.
            ADD_FAILURE() << "accepted: " << c.Body;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.Expected), std::string::npos) << e.what();
        }
    }
    std::remove(path.c_str());
    EXPECT_THROW(LoadLexicon(Db(), "/nonexistent/lexicon.tsv"), std::runtime_error);
}

TEST_F(LexiconTest, WordSearchGivesGroupsWithoutRepeatingTheirSubTerms) {
    const auto lines = Search("atrial fib");
    ASSERT_FALSE(lines.empty());
    // A group line has "+" in place of a term id, and its pieces after the code are empty.
    EXPECT_EQ(lines.front(), "+^Atrial fibrillation and flutter^ICD-10-CM^I48^^^^^");
    EXPECT_EQ(Codes(lines).count("I48.0"), 0u) << "sub-terms come by expanding their group";

    // Words are matched at their start, in any order, and by the extra search words.
    EXPECT_EQ(Codes(Search("FEMORAL ACUTE")),
              (std::set<std::string>{"I82.411", "I82.412", "I82.413", "I82.419"}));
    EXPECT_TRUE(Codes(Search("dvt")).count("I82.4"));
    EXPECT_TRUE(Codes(Search("warfarin")).count("Z79.01"));
}

TEST_F(LexiconTest, ExpandingAGroupByItsCodeGivesItsSubTerms) {
    // Text equal to a group's code lists the members instead of the group line, hence no "+"
    // below.
    const auto lines = Search("I48");
    EXPECT_EQ(lines.size(), 9u);
    for (const auto& l : lines) {
        EXPECT_NE(PieceOf(l, 1), "+");
        EXPECT_EQ(PieceOf(l, 3), "ICD-10-CM");
        // A diagnosis is its own target, so pieces four and six agree; for a clinical concept they
        // differ, as with 49436004 and I48.91.
        EXPECT_EQ(PieceOf(l, 6), PieceOf(l, 4)) << l;
        EXPECT_FALSE(PieceOf(l, 9).empty()) << l;
    }
    // Expanding works the same through the ICD-10 search and in the clinical-term scope.
    EXPECT_EQ(Call("KDWLEX GETI10DX", {"I48", "3260310"}).Lines(), lines);
    EXPECT_EQ(Search("I48", "0"), lines);
}

TEST_F(LexiconTest, CodeSearchMatchesCodesFromTheirStart) {
    EXPECT_EQ(Codes(Search("I82.41")), (std::set<std::string>{"I82.411", "I82.412", "I82.413", "I82.419"}));
    EXPECT_EQ(Codes(Call("KDWLEX GETI10DX", {"z95.2", "3260310"}).Lines()), (std::set<std::string>{"Z95.2"}));
}

TEST_F(LexiconTest, ClinicalTermsAreSnomedConceptsWithTheirTargets) {
    const auto lines = Search("atrial fibrillation", "0");
    ASSERT_FALSE(lines.empty());
    for (const auto& l : lines)
        EXPECT_EQ(PieceOf(l, 3), "SNOMED CT") << l;
    const auto af = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return PieceOf(l, 4) == "49436004"; });
    ASSERT_NE(af, lines.end());
    // Cutting at the first caret drops the term id, so the expected text does not depend on the
    // ids in the file.
    EXPECT_EQ(af->substr(af->find('^')), "^Atrial fibrillation^SNOMED CT^49436004^^I48.91^^^");
    // By concept number, and by the diagnosis code a concept maps to.
    EXPECT_EQ(Codes(Search("4943", "0")), (std::set<std::string>{"49436004"}));
    EXPECT_TRUE(Codes(Search("I48.9", "0")).count("5370000"));
    // The code a term stands for: a concept's target, a diagnosis its own code.
    EXPECT_EQ(Call("KDWVQE LEXCODE", {PieceOf(*af, 1), "ICD", "3260310"}).Text,
              "I48.91^Atrial fibrillation^ICD-10-CM");
    // An unknown id and one that is not a number are both answered with -1 in the first piece.
    EXPECT_EQ(PieceOf(Call("KDWVQE LEXCODE", {"999999", "ICD", ""}).Text, 1), "-1");
    EXPECT_EQ(PieceOf(Call("KDWVQE LEXCODE", {"abc", "ICD", ""}).Text, 1), "-1");
}

TEST_F(LexiconTest, NoMatchTooShortWildcardsAndOtherApplications) {
    const std::vector<std::string> noMatch{"-1^No matches found."};
    // Taken as patterns, "%" and "_" would match nearly everything; here they must find nothing.
    // The row count at the end shows that the quoted SQL was treated as plain text.
    for (const std::string text :
         {"zzzzqq", "a", " ", "", "%", "%%", "_", "I9%", "'; DROP TABLE lexicon; --"})
        EXPECT_EQ(Search(text), noMatch) << "'" << text << "'";
    EXPECT_EQ(Call("KDWLEX GETFREQ", {"a"}).Text, "0");
    EXPECT_EQ(Call("KDWLEX GETFREQ", {"%"}).Text, "0");
    // CHP is an accepted application that gets the no-match line, whereas the unknown XYZ is
    // refused outright.
    EXPECT_EQ(Call("KDWVQE4 LEX", {"heart", "CHP", "", "0", "1"}).Lines(), noMatch);
    EXPECT_TRUE(Call("KDWVQE4 LEX", {"heart", "XYZ", "", "0", "1"}).Refused);
    EXPECT_GT(Db().QueryInt("SELECT COUNT(*) FROM lexicon", 0), 300);
}

TEST_F(LexiconTest, MatchCountCoversBothScopes) {
    const auto diagnoses = Search("heart failure", "1");
    const auto concepts = Search("heart failure", "0");
    // The sum holds only because both scopes have matches: a scope without any would still add its
    // one "-1" line.
    EXPECT_EQ(Call("KDWLEX GETFREQ", {"heart failure"}).Text,
              std::to_string(diagnoses.size() + concepts.size()));
}

// A database of the server before the lexicon's upper-case indexes is brought forward at the next
// start: the indexes are built from the terms it holds, and its searches answer as before.
TEST_F(LexiconTest, AnEarlierDatabaseGainsTheIndexesAndAnswersAlike) {
    // Runs every search in both scopes and joins the replies with separators, so a line that moved
    // from one reply to the other would also show as a difference.
    const auto answers = [&] {
        std::string text;
        for (const std::string search : {"atrial fib", "i48", "Z95.2", "4943", "dvt"})
            text += Call("KDWVQE4 LEX", {search, "ICD", "3260310.1", "1", "1"}).Text + "|" +
                    Call("KDWVQE4 LEX", {search, "ICD", "3260310.1", "0", "1"}).Text + "\n";
        return text;
    };
    const std::string before = answers();
    const char* const kIndexes = "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND name IN "
                                 "('lexicon_words_upper', 'lexicon_upper_code', 'lexicon_upper_target', "
                                 "'lexicon_group_code')";
    // Confirms that the indexes exist before they are dropped, so the count after the migration
    // shows they were rebuilt.
    ASSERT_EQ(Db().QueryInt(kIndexes, 0), 4);
    // Setting the group's version back to 1 matters as much as dropping the indexes: it is what
    // marks the database as an earlier one for MigrateSchema.
    Db().Exec(
        "DROP INDEX lexicon_words_upper; DROP INDEX lexicon_upper_code; DROP INDEX lexicon_upper_target; "
        "DROP INDEX lexicon_group_code; UPDATE schema_version SET version = 1 WHERE grp = 'reads'");
    MigrateSchema(Db());
    EXPECT_EQ(Db().QueryInt(kIndexes, 0), 4);
    EXPECT_EQ(answers(), before);
}

// Every search of a table (upper, lower and mixed case, wildcard and escape characters, codes,
// concept numbers, group codes) on the shipped lexicon and on rows of mixed case stored by hand
// gives exactly the replies it gave when each word was looked up by a LIKE pattern.
TEST_F(LexiconTest, SearchesGiveTheRepliesOfTheLikePatterns) {
    // Inserting directly bypasses LoadLexicon, so words and codes keep their mixed case and the
    // searches must ignore case on the stored side too. The word A%B gives "a%b" a literal percent
    // sign to find.
    Db().Exec(R"SQL(
INSERT INTO lexicon(id, code, text, code_system, target_code, code_ien) VALUES
    (900001, 'x99.1a', 'Mixed case Code', 'ICD-10-CM', 'x99.1a', '900001'),
    (900002, 'X99.2', 'Percent 100% sure_thing', 'ICD-10-CM', 'X99.2', '900002'),
    (900003, '77700011', 'Lower case concept', 'SNOMED CT', 'x99.1a', '');
INSERT INTO lexicon_words(word, term_id) VALUES ('MiXeDwOrD', 900001), ('lowerword', 900003),
    ('PERCENT', 900002), ('100', 900002), ('SURE_THING', 900002), ('A%B', 900002);
)SQL");
    // Order and repeats matter: "i48.9" appears twice and both replies enter the text, so removing
    // or moving an entry changes the fingerprint below.
    const std::vector<std::string> texts = {"atrial fib",
                                            "ATRIAL FIB",
                                            "Atrial Fibrillation",
                                            "fib atrial",
                                            "heart failure",
                                            "dvt",
                                            "femoral acute",
                                            "i48",
                                            "I48",
                                            "i48.9",
                                            "I82.41",
                                            "z95.2",
                                            "Z79",
                                            "4943",
                                            "49436004",
                                            "i48.9",
                                            "mixedword",
                                            "MIXED",
                                            "lowerword",
                                            "LOWER",
                                            "x99",
                                            "X99.1",
                                            "x99.1A",
                                            "7770",
                                            "percent 100",
                                            "sure_thing",
                                            "sure_",
                                            "a%b",
                                            "A%",
                                            "100%",
                                            "\\",
                                            "fib\\",
                                            "%fib",
                                            "_ib",
                                            "ab_",
                                            "I9%",
                                            "deep vein thromb",
                                            "pulmonary embol",
                                            "a",
                                            "  warfarin  ",
                                            "long term",
                                            "of",
                                            "the heart"};
    std::string replies;
    for (const std::string& text : texts) {
        replies += "[" + text + "] " + Call("KDWLEX GETFREQ", {text}).Text + "\n";
        for (const char* extended : {"0", "1"})
            replies += Call("KDWVQE4 LEX", {text, "ICD", "3260310.1", extended, "1"}).Text + "\n";
        replies += Call("KDWLEX GETI10DX", {text, "3260310"}).Text + "\n";
    }
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    // Reading the bytes as unsigned char keeps the hash the same where plain char is signed, since
    // a byte above 127 would otherwise be sign-extended before the XOR. The 64-bit multiplication
    // wraps by definition.
    for (const unsigned char c : replies)
        hash = (hash ^ c) * 1099511628211ULL;
    // The length is checked apart from the hash, so a failure shows whether text was gained or
    // lost or only altered. Both figures cover term ids and line order as well as the wording.
    EXPECT_EQ(replies.size(), 94984u);
    EXPECT_EQ(hash, 1015495034174825473ULL) << replies;
}

} // namespace
