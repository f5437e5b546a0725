// The usage, the manual page and the README name exactly the options the server's option table
// reads, and the manual gives each built-in default as the table has it, so none can drift.
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

#ifndef TAVREL_SOURCE_DIR
#error "the documentation tests read the sources: TAVREL_SOURCE_DIR names them"
#endif

namespace {

// Compares the server's option table with the texts that describe it. The helpers read a source
// file, cut out a section and collect the option names in it, or find the manual's paragraph for
// one option. The first test compares sets of names in both directions; the second runs each
// default through the option parser and then looks for it in the manual. A file that cannot be
// opened reads as an empty string, so the tests check for empty text before they rely on it.
std::string Read(const std::string& relative) {
    std::ifstream file(std::string(TAVREL_SOURCE_DIR) + "/" + relative);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The text from the line starting with `from` up to the next line starting with `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    // The leading newline ties the match to the start of a line, so a heading on the very first
    // line of the text is not found.
    const std::size_t start = text.find("\n" + from);
    if (start == std::string::npos)
        return {};
    // The search starts behind the opening text; otherwise ".SH " would match the section's own
    // heading and the result would be empty.
    const std::size_t end = text.find("\n" + to, start + 1 + from.size());
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Every --option named in the text; the manual's "\-\-name" is read as "--name".
std::set<std::string> OptionsIn(std::string text) {
    text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
    std::set<std::string> names;
    // A name must end in a letter, so a hyphen after it is left out, and a bare "--" or a table
    // rule of hyphens does not count as an option.
    const std::regex option(R"(--[a-z][a-z-]*[a-z])");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it)
        names.insert(it->str());
    return names;
}

std::set<std::string> TableOptions() {
    std::set<std::string> names;
    for (const TServerOptionInfo& option : ServerOptionTable())
        names.insert(option.Name);
    return names;
}

std::string Listed(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        text += name + " ";
    return text;
}

// The manual's paragraph of one option: from the tag naming it up to the next tag or section.
std::string ManualEntry(const std::string& options, const std::string& name) {
    // The manual writes each hyphen as a backslash and a hyphen, so --port is looked up as
    // \-\-port.
    std::string escaped;
    for (char c : name)
        escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    for (std::size_t at = options.find(".TP\n"); at != std::string::npos;
         at = options.find(".TP\n", at + 1)) {
        // The tag is the line right after the .TP macro; the 4 skips ".TP" and its newline.
        const std::size_t tagEnd = options.find('\n', at + 4);
        const std::string tag = options.substr(at + 4, tagEnd - at - 4);
        const std::size_t found = tag.find(escaped);
        if (found == std::string::npos)
            continue;
        // At the end of the tag a space stands in for the next character, so a name that closes
        // the line is accepted.
        const char after = found + escaped.size() < tag.size() ? tag[found + escaped.size()] : ' ';
        if (after == '\\' || std::isalpha(static_cast<unsigned char>(after)))
            continue; // a longer option that begins the same
        // The entry runs to the next .TP, or to the end of the text passed in, which the caller
        // has already cut to the options section.
        const std::size_t next = options.find("\n.TP\n", tagEnd);
        return options.substr(at, next == std::string::npos ? std::string::npos : next - at);
    }
    return {};
}

TEST(OptionDocsTest, UsageManualAndReadmeNameEveryOptionOfTheTable) {
    const std::set<std::string> table = TableOptions();
    // A floor on the table's size: with an empty table the search for missing names would pass
    // without checking anything.
    ASSERT_GT(table.size(), 20u);
    const std::string manual = Read("packaging/man/tavrel-server.8");
    ASSERT_FALSE(manual.empty());
    const std::string readme = Read("server/README.md");
    const std::string synopsis = Between(readme, "```\ntavrel-server", "```");
    ASSERT_FALSE(synopsis.empty());
    const struct {
        const char* Where;
        std::set<std::string> Names;
    } places[] = {
        {"the usage", OptionsIn(ServerUsage())},
        {"the manual's synopsis", OptionsIn(Between(manual, ".SH SYNOPSIS", ".SH "))},
        {"the manual's options", OptionsIn(Between(manual, ".SH OPTIONS", ".SH "))},
        {"the README's synopsis", OptionsIn(synopsis)},
    };
    for (const auto& place : places) {
        // Missing holds options the table has and the text lacks; unknown holds names the text
        // gives and the table lacks, such as an option since removed.
        std::set<std::string> missing, unknown;
        for (const std::string& name : table)
            if (!place.Names.count(name))
                missing.insert(name);
        for (const std::string& name : place.Names)
            if (!table.count(name))
                unknown.insert(name);
        EXPECT_TRUE(missing.empty()) << place.Where << " lacks " << Listed(missing);
        EXPECT_TRUE(unknown.empty()) << place.Where
                                     << " names options the server does not read: " << Listed(unknown);
    }
}

TEST(OptionDocsTest, TheTablesDefaultsAreTheServersAndTheManualSaysThem) {
    const std::string options = Between(Read("packaging/man/tavrel-server.8"), ".SH OPTIONS", ".SH ");
    ASSERT_FALSE(options.empty());
    // Only the database is given, so the other fields keep their built-in values. Each default is
    // then passed explicitly, and the two results must be equal.
    const TServerOptionsResult builtIn = ParseServerOptions({"--db", "clinic.db"});
    int withDefault = 0;
    for (const TServerOptionInfo& option : ServerOptionTable()) {
        // An option without a default in the table has nothing to compare and is not counted.
        if (option.Default.empty())
            continue;
        ++withDefault;
        SCOPED_TRACE(option.Name);
        const TServerOptionsResult given =
            ParseServerOptions({"--db", "clinic.db", option.Name, option.Default});
        ASSERT_EQ(given.Error, "");
        EXPECT_TRUE(given.Options == builtIn.Options)
            << "the table's default " << option.Default << " is not the built-in value";
        // The manual writes sizes in MiB.
        std::set<std::string> forms = {option.Default + " ", option.Default + ")", option.Default + ";",
                                       option.Default + ","};
        // Used for the two size options: a --max-request default of 67108864 bytes would be looked
        // for as "64 MiB", and a --hash-mem-kib default of 65536 likewise, since that one counts
        // in KiB.
        const long long value = std::atoll(option.Default.c_str());
        if (option.Name == "--max-request")
            forms.insert(std::to_string(value / (1024 * 1024)) + " MiB");
        if (option.Name == "--hash-mem-kib")
            forms.insert(std::to_string(value / 1024) + " MiB");
        // A value set in bold on its own macro line is followed by a newline, which none of the
        // forms above allows for.
        if (option.Name == "--listen")
            forms.insert(".B ::");
        const std::string entry = ManualEntry(options, option.Name);
        if (entry.empty()) {
            ADD_FAILURE() << "the manual has no entry for it";
            // Goes on to the next option, so one run reports each entry that is absent.
            continue;
        }
        bool said = false;
        // One form is enough. The character after the number keeps a default of 10 from being
        // found inside 100.
        for (const std::string& form : forms)
            said = said || entry.find(form) != std::string::npos;
        EXPECT_TRUE(said) << "the manual's entry does not give the default " << option.Default << ":\n"
                          << entry;
    }
    // Guards against a table whose defaults were left empty, for which the loop would skip its
    // checks and pass.
    EXPECT_GT(withDefault, 10);
}

} // namespace
