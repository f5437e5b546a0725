// The command line of tavrel-server: what each option sets, and a clear message for a wrong one.
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

namespace {

// One long command line is parsed once and each field is compared with its own value. Neighbouring
// options get different numbers, such as 3, 6 and 2 for the three thread and worker counts and 7,
// 9 and 3 for the request and sign-on deadlines, so a value stored in the field next door shows
// up. --demo takes no value: the argument after it must still be read as an option. Commands such
// as --backup, --check and --init can't join this list, because they refuse company.
TEST(ServerOptionsTest, EveryOptionSetsWhatItNames) {
    const TServerOptionsResult parsed = ParseServerOptions({"--db",
                                                            "/srv/clinic.db",
                                                            "--listen",
                                                            "127.0.0.1",
                                                            "--port",
                                                            "0",
                                                            "--demo",
                                                            "--threads",
                                                            "3",
                                                            "--db-workers",
                                                            "6",
                                                            "--report-workers",
                                                            "2",
                                                            "--max-request",
                                                            "2048",
                                                            "--idle-minutes",
                                                            "5",
                                                            "--request-seconds",
                                                            "7",
                                                            "--signon-seconds",
                                                            "9",
                                                            "--signon-start-seconds",
                                                            "3",
                                                            "--max-connections",
                                                            "40",
                                                            "--max-per-address",
                                                            "4",
                                                            "--hash-ops",
                                                            "1",
                                                            "--hash-mem-kib",
                                                            "8",
                                                            "--required-version",
                                                            "1.2.3.4",
                                                            "--add-user",
                                                            "DOE,JANE",
                                                            "--keys",
                                                            "PROVIDER,KDES",
                                                            "--token-certificate",
                                                            "/etc/tavrel/sts.pem",
                                                            "--token-issuer",
                                                            "https://sts/Issuer/smtoken/SAML2",
                                                            "--token-audience",
                                                            "https://clinic/tavrel-server",
                                                            "--token-skew-seconds",
                                                            "30"});
    // Stops the test here with the parser's own message, since the fields below mean nothing once
    // the command line was refused.
    ASSERT_EQ(parsed.Error, "");
    EXPECT_EQ(parsed.Options.Settings.TokenCertificateFile, "/etc/tavrel/sts.pem");
    EXPECT_EQ(parsed.Options.Settings.TokenIssuer, "https://sts/Issuer/smtoken/SAML2");
    EXPECT_EQ(parsed.Options.Settings.TokenAudience, "https://clinic/tavrel-server");
    EXPECT_EQ(parsed.Options.Settings.TokenClockSkew, std::chrono::seconds(30));
    const TServerOptions& o = parsed.Options;
    EXPECT_EQ(o.Settings.DatabasePath, "/srv/clinic.db");
    EXPECT_EQ(o.Settings.ListenAddress, "127.0.0.1");
    // 0 is the lowest port the parser accepts, so it has to come through as a given value.
    EXPECT_EQ(o.Settings.Port, 0);
    EXPECT_TRUE(o.Demo);
    EXPECT_EQ(o.Settings.Threads, 3);
    EXPECT_EQ(o.Settings.DatabaseWorkers, 6);
    EXPECT_EQ(o.Settings.ReportWorkers, 2);
    EXPECT_EQ(o.Settings.MaxRequestBytes, 2048u);
    // The one limit here given in minutes. The comparison converts units, so a 5 stored as seconds
    // would fail against 300 seconds.
    EXPECT_EQ(o.Settings.IdleLimit, std::chrono::minutes(5));
    EXPECT_EQ(o.Settings.RequestDeadline, std::chrono::seconds(7));
    EXPECT_EQ(o.Settings.SignOnDeadline, std::chrono::seconds(9));
    EXPECT_EQ(o.Settings.SignOnStartDeadline, std::chrono::seconds(3));
    EXPECT_EQ(o.Settings.MaxConnections, 40u);
    EXPECT_EQ(o.Settings.MaxConnectionsPerAddress, 4u);
    EXPECT_EQ(o.Settings.HashOpsLimit, 1u);
    // The option counts KiB and the setting holds bytes: 8 becomes 8 * 1024 = 8192. 8 is also the
    // smallest value the parser takes.
    EXPECT_EQ(o.Settings.HashMemLimit, 8u * 1024u);
    EXPECT_EQ(o.RequiredVersion, "1.2.3.4");
    // The comma belongs to the name, so the value must arrive whole.
    EXPECT_EQ(o.AddUser, "DOE,JANE");
    // The list stays one string as typed; the parser does not split it at the comma. It is
    // accepted only because --add-user is on the same command line.
    EXPECT_EQ(o.Keys, "PROVIDER,KDES");
}

// The expected values come from a default-made TServerSettings, not from numbers written here.
// Changing a default therefore needs no change in this test; it fails only when the parser puts
// something else in a field nobody asked for.
TEST(ServerOptionsTest, DefaultsStandWhereNothingIsSaid) {
    const TServerOptionsResult parsed = ParseServerOptions({"--db", "clinic.db"});
    ASSERT_EQ(parsed.Error, "");
    const TServerSettings defaults;
    EXPECT_EQ(parsed.Options.Settings.Port, defaults.Port);
    EXPECT_EQ(parsed.Options.Settings.ListenAddress, defaults.ListenAddress);
    EXPECT_EQ(parsed.Options.Settings.HashMemLimit, defaults.HashMemLimit);
    EXPECT_FALSE(parsed.Options.Demo);
    EXPECT_EQ(parsed.Options.AddUser, "");
}

// Each option is the whole command line. An empty one is refused with "--db PATH is required", so
// the parser has to let these two past that demand.
TEST(ServerOptionsTest, HelpAndVersionNeedNoDatabase) {
    for (const char* option : {"--help", "--version"}) {
        const TServerOptionsResult parsed = ParseServerOptions({option});
        EXPECT_EQ(parsed.Error, "") << option;
        EXPECT_TRUE(parsed.Options.Help || parsed.Options.Version) << option;
    }
}

// Each row pairs a command line with the exact text of its refusal. The ranges are part of that
// text, so moving a limit or rewording a message in the parser means changing the row here too.
TEST(ServerOptionsTest, WrongCommandLineIsRefusedWithItsReason) {
    // Shared by the rows that give a lone command together with something it does not take. The
    // compiler joins the pieces into one line, so the blank at the end of a piece is what
    // separates the words.
    const std::string kLoneCommand = "--backup, --check, --init, --restore, --audit and "
                                     "--apply-audit-retention take only --db and their own "
                                     "options, one at a time";
    // Several rows sit one step outside a range: 65536 for a port, 0 where counting starts at 1,
    // 3601 for the skew. "92a" must not pass as 92, and the twenty nines, too big for 64 bits,
    // must be refused and not wrap round to a number in range. "-1" is taken as the value of
    // --idle-minutes, not as another option.
    const struct {
        // Without the program's name. The empty list stands for a start with no arguments at all.
        std::vector<std::string> Args;
        std::string Error;
    } cases[] = {
        {{}, "--db PATH is required"},
        {{"--port", "9200"}, "--db PATH is required"},
        {{"--db"}, "--db needs a value"},
        {{"--db", "x", "--port"}, "--port needs a value"},
        {{"--db", "x", "--port", "65536"}, "--port needs a number from 0 to 65535"},
        {{"--db", "x", "--port", "92a"}, "--port needs a number from 0 to 65535"},
        {{"--db", "x", "--port", ""}, "--port needs a number from 0 to 65535"},
        {{"--db", "x", "--threads", "0"}, "--threads needs a number from 1 to 256"},
        {{"--db", "x", "--db-workers", "0"}, "--db-workers needs a number from 1 to 256"},
        {{"--db", "x", "--report-workers", "many"}, "--report-workers needs a number from 1 to 256"},
        {{"--db", "x", "--max-request", "10"},
         "--max-request needs a number of bytes from 1024 to 1073741824"},
        {{"--db", "x", "--idle-minutes", "-1"}, "--idle-minutes needs a number from 1 to 1440"},
        {{"--db", "x", "--request-seconds", "0"}, "--request-seconds needs a number from 1 to 3600"},
        {{"--db", "x", "--max-per-address", "0"}, "--max-per-address needs a number from 1 to 1000000"},
        {{"--db", "x", "--hash-mem-kib", "99999999999999999999"},
         "--hash-mem-kib needs a number from 8 to 1048576"},
        {{"--db", "x", "--verbose"}, "unknown argument: --verbose"},
        {{"--db", "x", "extra"}, "unknown argument: extra"},
        {{"--db", "x", "--keys", "PROVIDER"}, "--keys goes with --add-user"},
        {{"--db", "x", "--backup"}, "--backup needs a value"},
        {{"--db", "x", "--backup", "copy.db", "--check"}, kLoneCommand},
        {{"--db", "x", "--check", "--demo"}, kLoneCommand},
        {{"--db", "x", "--init", "--demo"}, kLoneCommand},
        {{"--db", "x", "--init", "--add-user", "A,B"}, kLoneCommand},
        {{"--db", "x", "--restore", "copy.db", "--init"}, kLoneCommand},
        {{"--db", "x", "--restore"}, "--restore needs a value"},
        {{"--db", "x", "--token-certificate", "sts.pem"},
         "--token-certificate and --token-issuer go together"},
        {{"--db", "x", "--token-issuer", "https://sts/"},
         "--token-certificate and --token-issuer go together"},
        {{"--db", "x", "--token-skew-seconds", "3601"}, "--token-skew-seconds needs a number from 0 to 3600"},
    };
    // EXPECT, not ASSERT, inside the loop: a wrong row is reported and the remaining rows still
    // run.
    for (const auto& c : cases) {
        // Built only for the failure message. Each argument is followed by a blank, so the empty
        // port value shows as two blanks at the end of the line.
        std::string line;
        for (const std::string& arg : c.Args)
            line += arg + " ";
        EXPECT_EQ(ParseServerOptions(c.Args).Error, c.Error) << line;
    }
}

} // namespace
