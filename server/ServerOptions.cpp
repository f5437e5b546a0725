/*
 * Turns the command line into a TServerOptions, driven by one table of rules that gives each
 * option its name, whether it takes a value, and a function that checks and stores that value.
 * ParseServerOptions looks up each argument in the table, lets the rule write into the result, and
 * stops at the first problem. Once all arguments are read it checks which options may go together,
 * so their order on the command line does not matter to those checks. ServerOptionTable lists the
 * same rules as plain data, while the usage text is written out separately by hand.
 */
#include "server/ServerOptions.h"

#include <charconv>
#include <functional>
#include <string_view>

namespace {

// What one option does with its value; returns why the value is wrong, or empty.
using TApply = std::function<std::string(TServerOptions&, const std::string&)>;

// One row of the option table. The parser uses Name, TakesValue and Apply; Default is only passed
// on by ServerOptionTable. An option that is not given therefore keeps whatever TServerOptions was
// constructed with, and a built-in value changed there has to be changed in Default as well.
struct TOptionRule {
    std::string_view Name;
    // When true, the argument after the option is consumed as its value, whatever it looks like.
    bool TakesValue = true;
    // Called once for each time the option appears, with an empty string when TakesValue is false.
    // Non-empty text returned from here ends the parse and becomes the error.
    TApply Apply;
    // The built-in value as it would be written on the command line; empty when there is none or
    // the server chooses it at the start (from the cores).
    std::string_view Default = {};
};

// An option whose value is a whole number from low to high, stored by `store`.
TApply Number(std::string_view name, long long low, long long high, std::string_view unit,
              std::function<void(TServerOptions&, long long)> store) {
    // The returned function outlives this call, as it is kept in the rule table, so everything is
    // captured by value. For name and unit that copies just the views: the characters they point
    // to must live as long as the table, which string literals do.
    return [=](TServerOptions& options, const std::string& text) -> std::string {
        long long value = 0;
        // from_chars skips no leading spaces and accepts no plus sign, and it reports a number too
        // large for long long through ec instead of wrapping.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The test on end refuses trailing characters: "90x" parses as 90 but stops one character
        // early. A negative number parses and is then refused by the range. With no unit the
        // message reads "--port needs a number from 0 to 65535"; with one, "--max-request needs a
        // number of bytes from 1024 to 1073741824".
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
            value > high)
            return std::string(name) + " needs a number" + (unit.empty() ? "" : " of ") + std::string(unit) +
                   " from " + std::to_string(low) + " to " + std::to_string(high);
        // Reached only with a value inside low to high. The narrowing casts in the rules rely on
        // this, such as the one to unsigned short for --port, so a wider range needs a fresh look
        // at the type it is stored in.
        store(options, value);
        return {};
    };
}

// Stores the value as it stands in a string member of TServerOptions and accepts any text. The
// checks after parsing see an empty value as the option not being given.
TApply Text(std::string TServerOptions::*field) {
    return [field](TServerOptions& options, const std::string& text) {
        options.*field = text;
        return std::string();
    };
}

// Sets a bool member that sits directly in TServerOptions; the text argument is ignored. The
// member pointer cannot reach into the nested Settings or AuditFilter, so options stored there
// have their own lambdas.
TApply Flag(bool TServerOptions::*field) {
    return [field](TServerOptions& options, const std::string&) {
        options.*field = true;
        return std::string();
    };
}

// How many of the one-off commands that take nothing but --db were given.
int LoneCommandCount(const TServerOptions& options) {
    // Each command adds one, so --check together with --init gives 2 and is refused by the parser.
    // The two commands that take a file count when their path is not empty.
    return int(options.Check) + int(!options.BackupFile.empty()) + int(options.Init) +
           int(!options.RestoreFile.empty()) + int(options.Audit) + int(options.ApplyRetention);
}

// The table is built on the first call and then stays unchanged until the program ends, which is
// why FindRule may hand out pointers into it. Its order is also the order in which
// ServerOptionTable lists the options.
const std::vector<TOptionRule>& Rules() {
    static const std::vector<TOptionRule> rules = {
        {"--db", true,
         [](TServerOptions& o, const std::string& v) {
             o.Settings.DatabasePath = v;
             return std::string();
         }},
        {"--listen", true,
         [](TServerOptions& o, const std::string& v) {
             o.Settings.ListenAddress = v;
             return std::string();
         },
         "::"},
        {"--port", true,
         Number("--port", 0, 65535, "",
                [](TServerOptions& o, long long n) { o.Settings.Port = static_cast<unsigned short>(n); }),
         "9200"},
        {"--demo", false,
         [](TServerOptions& o, const std::string&) {
             o.Demo = true;
             return std::string();
         }},
        {"--threads", true,
         Number("--threads", 1, 256, "",
                [](TServerOptions& o, long long n) { o.Settings.Threads = static_cast<int>(n); })},
        {"--db-workers", true,
         Number("--db-workers", 1, 256, "",
                [](TServerOptions& o, long long n) { o.Settings.DatabaseWorkers = static_cast<int>(n); })},
        {"--report-workers", true,
         Number("--report-workers", 1, 256, "",
                [](TServerOptions& o, long long n) { o.Settings.ReportWorkers = static_cast<int>(n); })},
        {"--max-request", true,
         Number("--max-request", 1024, 1LL << 30, "bytes",
                [](TServerOptions& o, long long n) {
                    o.Settings.MaxRequestBytes = static_cast<std::size_t>(n);
                }),
         "16777216"},
        {"--idle-minutes", true,
         Number("--idle-minutes", 1, 24 * 60, "",
                [](TServerOptions& o, long long n) { o.Settings.IdleLimit = std::chrono::minutes(n); }),
         "30"},
        {"--request-seconds", true,
         Number("--request-seconds", 1, 3600, "",
                [](TServerOptions& o, long long n) { o.Settings.RequestDeadline = std::chrono::seconds(n); }),
         "60"},
        {"--signon-seconds", true,
         Number("--signon-seconds", 1, 24 * 3600, "",
                [](TServerOptions& o, long long n) { o.Settings.SignOnDeadline = std::chrono::seconds(n); }),
         "300"},
        {"--signon-start-seconds", true,
         Number("--signon-start-seconds", 1, 3600, "",
                [](TServerOptions& o, long long n) {
                    o.Settings.SignOnStartDeadline = std::chrono::seconds(n);
                }),
         "30"},
        {"--max-connections", true,
         Number(
             "--max-connections", 1, 1000000, "",
             [](TServerOptions& o, long long n) { o.Settings.MaxConnections = static_cast<std::size_t>(n); }),
         "1000"},
        {"--max-per-address", true,
         Number("--max-per-address", 1, 1000000, "",
                [](TServerOptions& o, long long n) {
                    o.Settings.MaxConnectionsPerAddress = static_cast<std::size_t>(n);
                }),
         "300"},
        {"--hash-ops", true,
         Number("--hash-ops", 1, 20, "",
                [](TServerOptions& o, long long n) {
                    o.Settings.HashOpsLimit = static_cast<unsigned long long>(n);
                }),
         "2"},
        {"--hash-mem-kib", true,
         Number("--hash-mem-kib", 8, 1024 * 1024, "",
                [](TServerOptions& o, long long n) {
                    // The option is in KiB and the setting in bytes: 19456 becomes 19922944. The
                    // upper bound of 1048576 KiB gives 1073741824 bytes, which still fits a 32-bit
                    // size_t.
                    o.Settings.HashMemLimit = static_cast<std::size_t>(n) * 1024u;
                }),
         "19456"},
        {"--shutdown-seconds", true,
         Number("--shutdown-seconds", 0, 600, "",
                [](TServerOptions& o, long long n) { o.Settings.ShutdownGrace = std::chrono::seconds(n); }),
         "5"},
        {"--token-certificate", true,
         [](TServerOptions& o, const std::string& v) {
             o.Settings.TokenCertificateFile = v;
             return std::string();
         }},
        {"--token-issuer", true,
         [](TServerOptions& o, const std::string& v) {
             o.Settings.TokenIssuer = v;
             return std::string();
         }},
        {"--token-audience", true,
         [](TServerOptions& o, const std::string& v) {
             o.Settings.TokenAudience = v;
             return std::string();
         }},
        {"--token-skew-seconds", true,
         Number("--token-skew-seconds", 0, 3600, "",
                [](TServerOptions& o, long long n) { o.Settings.TokenClockSkew = std::chrono::seconds(n); }),
         "120"},
        {"--tls-certificate", true,
         [](TServerOptions& o, const std::string& v) {
             o.Settings.TlsCertificateFile = v;
             return std::string();
         }},
        {"--tls-key", true,
         [](TServerOptions& o, const std::string& v) {
             o.Settings.TlsKeyFile = v;
             return std::string();
         }},
        {"--plaintext", false,
         [](TServerOptions& o, const std::string&) {
             o.Settings.Plaintext = true;
             return std::string();
         }},
        {"--required-version", true, Text(&TServerOptions::RequiredVersion)},
        {"--add-user", true, Text(&TServerOptions::AddUser)},
        {"--keys", true, Text(&TServerOptions::Keys)},
        {"--backup", true, Text(&TServerOptions::BackupFile)},
        {"--check", false, Flag(&TServerOptions::Check)},
        {"--init", false, Flag(&TServerOptions::Init)},
        {"--restore", true, Text(&TServerOptions::RestoreFile)},
        {"--help", false, Flag(&TServerOptions::Help)},
        {"--version", false, Flag(&TServerOptions::Version)},
        {"--audit", false,
         [](TServerOptions& o, const std::string&) {
             o.Audit = true;
             return std::string();
         }},
        {"--patient", true,
         Number("--patient", 1, (1LL << 53), "", [](TServerOptions& o, long long n) { o.AuditFilter.Patient = n; })},
        {"--user", true,
         [](TServerOptions& o, const std::string& text) {
             o.AuditFilter.User = text;
             return std::string();
         }},
        {"--from", true,
         [](TServerOptions& o, const std::string& text) {
             // The text is stored before it is checked, but a bad date ends the parse with an
             // error, so the caller must look at Error before using the filter.
             o.AuditFilter.From = text;
             const std::string why = AuditDateProblem(text);
             // AuditDateProblem returns only the reason, so the option's name is put in front of
             // it; an empty reason is passed back as it is and means the date was accepted.
             return why.empty() ? why : "--from: " + why;
         }},
        {"--to", true,
         [](TServerOptions& o, const std::string& text) {
             o.AuditFilter.To = text;
             const std::string why = AuditDateProblem(text);
             return why.empty() ? why : "--to: " + why;
         }},
        {"--csv", false,
         [](TServerOptions& o, const std::string&) {
             o.AuditFilter.Csv = true;
             return std::string();
         }},
        {"--audit-keep-days", true,
         Number("--audit-keep-days", 0, 100 * 366, "",
                [](TServerOptions& o, long long n) { o.Settings.AuditRetentionDays = static_cast<int>(n); })},
        {"--apply-audit-retention", false,
         [](TServerOptions& o, const std::string&) {
             o.ApplyRetention = true;
             return std::string();
         }},
        {"--no-access-audit", false,
         [](TServerOptions& o, const std::string&) {
             // The switch works in reverse: giving the option clears the setting, where Flag would
             // set it.
             o.Settings.AccessAudit = false;
             return std::string();
         }},
    };
    return rules;
}

// Compares the whole argument exactly, so "--port=9200" matches nothing; the value has to be an
// argument of its own.
const TOptionRule* FindRule(std::string_view name) {
    for (const TOptionRule& rule : Rules())
        if (rule.Name == name)
            return &rule;
    // The parser turns this into "unknown argument".
    return nullptr;
}

} // namespace

// Expects the arguments without the program's name, since the first one is already looked up as an
// option. On failure Error is set and Options holds whatever was stored up to then. An option
// given twice is applied twice, so for plain values the last one wins.
TServerOptionsResult ParseServerOptions(const std::vector<std::string>& args) {
    TServerOptionsResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const TOptionRule* rule = FindRule(args[i]);
        if (!rule) {
            result.Error = "unknown argument: " + args[i];
            return result;
        }
        // Fresh for each argument, so an option without a value never sees the text of the one
        // before it.
        std::string value;
        if (rule->TakesValue) {
            // Checked before stepping forward, so that args[i] still names the option in the
            // message and the read below stays inside the vector.
            if (i + 1 >= args.size()) {
                result.Error = args[i] + " needs a value";
                return result;
            }
            // Stepping i here keeps the loop from looking up the value as an option. In "--db
            // --check", "--check" becomes the database path.
            value = args[++i];
        }
        if (std::string why = rule->Apply(result.Options, value); !why.empty()) {
            result.Error = std::move(why);
            return result;
        }
    }
    // From here on the options are judged together. The tests form one else-if chain, so just the
    // first problem found is reported: "--check" alone gives the message about --db. "--db x
    // --patient 5" passes the early tests and is refused because --audit is absent.
    const TServerOptions& o = result.Options;
    // Help and version need no database, so they leave before --db is demanded. A bad argument
    // anywhere on the line has already been reported by then.
    if (o.Help || o.Version)
        return result;
    if (o.Settings.DatabasePath.empty())
        result.Error = "--db PATH is required";
    else if (!o.Keys.empty() && o.AddUser.empty())
        result.Error = "--keys goes with --add-user";
    else if (LoneCommandCount(o) > 0 &&
             (LoneCommandCount(o) > 1 || o.Demo || !o.AddUser.empty() || !o.RequiredVersion.empty()))
        result.Error = "--backup, --check, --init, --restore, --audit and --apply-audit-retention take only "
                       "--db and their own options, one at a time";
    else if (result.Options.Settings.TlsCertificateFile.empty() != result.Options.Settings.TlsKeyFile.empty())
        result.Error = "--tls-certificate and --tls-key go together";
    else if ((result.Options.AuditFilter.Patient != 0 || !result.Options.AuditFilter.User.empty() ||
              !result.Options.AuditFilter.From.empty() || !result.Options.AuditFilter.To.empty() ||
              result.Options.AuditFilter.Csv) &&
             !result.Options.Audit)
        result.Error = "--patient, --user, --from, --to and --csv go with --audit";
    else if (result.Options.Audit && result.Options.ApplyRetention)
        result.Error = "--audit and --apply-audit-retention are separate commands";
    else if (result.Options.Settings.TokenCertificateFile.empty() !=
             result.Options.Settings.TokenIssuer.empty())
        result.Error = "--token-certificate and --token-issuer go together";
    return result;
}

// Copies the names and built-in values into strings, so the caller's list does not depend on the
// rule table. An empty built-in value is passed on as empty, as for --threads.
std::vector<TServerOptionInfo> ServerOptionTable() {
    std::vector<TServerOptionInfo> table;
    for (const TOptionRule& rule : Rules())
        table.push_back({std::string(rule.Name), rule.TakesValue, std::string(rule.Default)});
    return table;
}

// Nothing ties this text to the rule table: an option added, renamed or removed there has to be
// changed here by hand.
std::string ServerUsage() {
    return "usage: tavrel-server --db PATH [--listen ADDR] [--port N] [--demo] [--threads N]\n"
           "                     [--db-workers N] [--report-workers N]\n"
           "                     [--max-request BYTES] [--idle-minutes N] [--hash-ops N] [--hash-mem-kib N]\n"
           "                     [--required-version V] [--shutdown-seconds N]\n"
           "                     [--request-seconds N] [--signon-seconds N] [--max-connections N]\n"
           "                     [--max-per-address N] [--signon-start-seconds N]\n"
           "                     [--token-certificate PEM --token-issuer ISSUER --token-audience AUDIENCE]\n"
           "                     [--token-skew-seconds N] [--no-access-audit]\n"
           "                     [--tls-certificate PEM --tls-key PEM | --plaintext]\n"
           "       tavrel-server --db PATH --add-user LAST,FIRST [--keys KEY,KEY...]   (codes on stdin)\n"
           "       tavrel-server --db PATH --backup FILE\n"
           "       tavrel-server --db PATH --check\n"
           "       tavrel-server --db PATH --init\n"
           "       tavrel-server --db PATH --restore BACKUP\n"
           "       tavrel-server --db PATH --audit [--patient N] [--user NAME] [--from YYYY-MM-DD]\n"
           "                     [--to YYYY-MM-DD] [--csv]\n"
           "       tavrel-server --db PATH --apply-audit-retention --audit-keep-days N\n"
           "       tavrel-server --help | --version\n";
}
