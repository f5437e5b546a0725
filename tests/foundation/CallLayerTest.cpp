// The call layer without a server: argument kinds, refusals, the log's layout, limit and masking.
#include "CallArgs.h"
#include "CallLog.h"
#include "RemoteCall.h"

#include "broker/Params.h"

#include <QDate>
#include <QObject>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One row of the argument table: what goes in, and the type and text that must come out. Name only
// labels a failure message.
struct KindCase {
    const char* Name;
    TCallArg Arg;
    TParamType Type;
    QString Value;
};

} // namespace

TEST(CallArgumentTest, EachKindBecomesItsParameter) {
    // Its address feeds the "object" row: an object is accepted, but loads as a literal with no
    // text.
    QObject object;
    // The rows sit on the edges of each conversion. 9007199254740993 is 2^53 + 1, which a double
    // cannot hold, so integers must not pass through floating point; 4000000000 does not fit a
    // signed 32-bit int. Floats keep 15 significant digits (a third gives fifteen 3s), and tiny
    // ones become "0" without a minus sign. A leading \x01 turns text into a reference and is
    // itself dropped. The literal before "ABC" is split because A, B and C are hex digits and
    // would otherwise join the escape.
    const KindCase cases[] = {
        {"int", TCallArg(42), TParamType::literal, u"42"_s},
        {"negative int", TCallArg(-7), TParamType::literal, u"-7"_s},
        {"int64", TCallArg(9007199254740993LL), TParamType::literal, u"9007199254740993"_s},
        {"unsigned", TCallArg(4000000000u), TParamType::literal, u"4000000000"_s},
        {"true", TCallArg(true), TParamType::literal, u"1"_s},
        {"false", TCallArg(false), TParamType::literal, u"0"_s},
        {"char", TCallArg('x'), TParamType::literal, u"x"_s},
        {"char 0", TCallArg('\0'), TParamType::literal, QString()},
        {"wide char", TCallArg(QChar(0x00E9)), TParamType::literal, QString(QChar(0x00E9))},
        {"wide char 0", TCallArg(QChar(0)), TParamType::literal, QString()},
        {"tiny float", TCallArg(1e-14), TParamType::literal, u"0"_s},
        {"tiny negative float", TCallArg(-5e-14), TParamType::literal, u"0"_s},
        {"float", TCallArg(2.5), TParamType::literal, u"2.5"_s},
        {"whole float", TCallArg(12.0), TParamType::literal, u"12"_s},
        {"third", TCallArg(1.0 / 3.0), TParamType::literal, u"0.333333333333333"_s},
        {"server date", TCallArg(3240115.143), TParamType::literal, u"3240115.143"_s},
        {"float from float", TCallArg(0.5f), TParamType::literal, u"0.5"_s},
        {"text", TCallArg(u"ABC^1"_s), TParamType::literal, u"ABC^1"_s},
        {"empty text", TCallArg(QString()), TParamType::literal, QString()},
        {"reference",
         TCallArg(u"\x01"
                  "ABC"_s),
         TParamType::reference, u"ABC"_s},
        {"bare reference mark", TCallArg(u"\x01"_s), TParamType::reference, QString()},
        {"narrow text", TCallArg("plain"), TParamType::literal, u"plain"_s},
        {"std string", TCallArg(std::string("std")), TParamType::literal, u"std"_s},
        {"object", TCallArg(&object), TParamType::literal, QString()},
        {"variant int", TCallArg(QVariant(5)), TParamType::literal, u"5"_s},
        {"variant text", TCallArg(QVariant(u"\x01REF"_s)), TParamType::reference, u"REF"_s},
    };
    for (const KindCase& c : cases) {
        TParams params;
        // The plain text in front moves the tested argument to index 1, so each kind is also seen
        // to land in its own position.
        LoadCallArguments(params, u"TEST"_s, {TCallArg(u"first"_s), c.Arg});
        // ASSERT leaves the whole test, so a wrong count here also skips the rows that follow.
        ASSERT_EQ(params.Count(), 2) << c.Name;
        EXPECT_EQ(params[1].PType, c.Type) << c.Name;
        EXPECT_EQ(params[1].Value, c.Value) << c.Name;
    }
}

TEST(CallArgumentTest, LinesBecomeAListWithSubscriptsFromOne) {
    TParams params;
    LoadCallArguments(params, u"TEST"_s, {TCallArg(QStringList{u"a^1"_s, QString(), u"c"_s})});
    ASSERT_EQ(params.Count(), 1);
    EXPECT_EQ(params[0].PType, TParamType::list);
    // A count of 3 shows that the empty middle line keeps its place: "a^1", "" and "c" get the
    // subscripts "1", "2" and "3". Subscript() takes a position from 0, while Get() takes the
    // subscript text, which starts at "1".
    ASSERT_EQ(params[0].Mult.Count(), 3);
    EXPECT_EQ(params[0].Mult.Subscript(0), u"1"_s);
    EXPECT_EQ(params[0].Mult.Get(u"1"_s), u"a^1"_s);
    EXPECT_EQ(params[0].Mult.Get(u"2"_s), QString());
    EXPECT_EQ(params[0].Mult.Subscript(2), u"3"_s);
}

TEST(CallArgumentTest, NullPointers) {
    // At position 0 the list is emptied again: one null pointer makes a call without parameters.
    TParams params;
    // Something must already be in the parameters, so that the count of 0 below proves old content
    // is cleared too, not merely that nothing was added.
    params[4].Value = u"left over"_s;
    LoadCallArguments(params, u"TEST"_s, {TCallArg(nullptr)});
    EXPECT_EQ(params.Count(), 0);
    // Later, the parameter becomes `empty`.
    LoadCallArguments(params, u"TEST"_s,
                      {TCallArg(1), TCallArg(nullptr), TCallArg(static_cast<const void*>(nullptr))});
    // The leading 1 moves both null pointers away from position 0, so they keep their slots. A
    // bare nullptr and a typed null pointer end up the same.
    ASSERT_EQ(params.Count(), 3);
    EXPECT_EQ(params[1].PType, TParamType::empty);
    EXPECT_EQ(params[2].PType, TParamType::empty);
}

TEST(CallArgumentTest, RefusalsStopTheLoopAndKeepWhatWasSet) {
    // Only its address matters: it gives a pointer that is not null, which is refused.
    int local = 0;
    // The pointer refusal is a fixed text, while the one for an unsupported variant names the
    // procedure and the type's number. That number is taken from QMetaType, so the expected text
    // follows the Qt in use.
    const struct {
        TCallArg Arg;
        std::string Message;
    } cases[] = {
        {TCallArg(static_cast<const void*>(&local)), "Pointer type must be nil."},
        {TCallArg(QVariant(QDate(2026, 1, 2))),
         "RPC: KDTV TEST Unable to pass parameter type " + std::to_string(QMetaType::QDate) + " to Broker."},
    };
    for (const auto& c : cases) {
        TParams params;
        try {
            // The refused argument stands between two good ones, to show what happens to the one
            // before it and to the one after it.
            LoadCallArguments(params, u"KDTV TEST"_s, {TCallArg(u"kept"_s), c.Arg, TCallArg(u"never"_s)});
            // Reached only when nothing was thrown. It records the failure without leaving the
            // test, so the checks below still run.
            ADD_FAILURE() << "no refusal for " << c.Message;
        } catch (const ERemoteCallError& e) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
        // Two, not three: the slot of the refused argument already exists when the exception
        // leaves, and "never" is not loaded. A caller that catches the refusal therefore holds a
        // half-filled list.
        ASSERT_EQ(params.Count(), 2);
        EXPECT_EQ(params[0].Value, u"kept"_s);
        EXPECT_EQ(params[1].PType, TParamType::literal); // made literal before the refusal
    }
}

TEST(CallLogLayoutTest, HeaderLinesOfAnEntry) {
    TParams params;
    params[0].PType = TParamType::literal;
    params[0].Value = u"7^2"_s;
    params[1].PType = TParamType::reference;
    params[1].Value = u"DUZ"_s;
    params[2].PType = TParamType::list;
    // This subscript brings its own parentheses and the log puts another pair around every
    // subscript, hence "((1205))=LOC" below, against "(B)=x" for the plain one.
    params[2].Mult.Set(u"(1205)"_s, u"LOC"_s);
    params[2].Mult.Set(u"B"_s, u"x"_s);
    params[3].PType = TParamType::empty;
    // Without a context value the third line holds a single space instead of a context text.
    const QStringList header = BuildCallLogHeader(u"KDTV1 SAVE"_s, params, std::nullopt);
    // Four fixed lines come first: the procedure, an empty line where the timing goes, the context
    // or a space, and the rule. Parameters start at index 4, one line each, with the type name, a
    // tab and the value; list entries follow their "list" line, indented by a tab.
    const QStringList expected{
        u"KDTV1 SAVE"_s,
        QString(),
        u" "_s,
        u"Params ------------------------------------------------------------------"_s,
        u"literal\t7^2"_s,
        u"reference\tDUZ"_s,
        u"list\t"_s,
        u"\t((1205))=LOC"_s,
        u"\t(B)=x"_s,
        u"empty\t"_s,
    };
    EXPECT_EQ(header, expected);
    EXPECT_EQ(header[3].size(), 73);

    // Results are added to the list in place, so the copy keeps header at its old size as the base
    // for the offsets below.
    QStringList entry = header;
    AppendCallLogResults(entry, {u"1^OK"_s, u"2"_s});
    // Four more lines: a space, the results rule and the two result lines.
    ASSERT_EQ(entry.size(), header.size() + 4);
    EXPECT_EQ(entry[header.size()], u" "_s);
    EXPECT_EQ(entry[header.size() + 1],
              u"Results -----------------------------------------------------------------"_s);
    EXPECT_EQ(entry[header.size() + 1].size(), 73);
    EXPECT_EQ(entry.back(), u"2"_s);

    // Outside the main context the context shows on its own line after the timing line.
    const QStringList withContext = BuildCallLogHeader(u"X"_s, TParams(), QString(u"OTHER"_s));
    // The context takes index 2 and the space moves to index 3, so the rule and the parameters
    // start one line later than without a context.
    EXPECT_EQ(withContext.mid(0, 4), (QStringList{u"X"_s, QString(), u"Context: OTHER"_s, u" "_s}));
}

TEST(CallLogLayoutTest, TimeTexts) {
    // The clock has 12 hours: 0 shows as 12 a, 12 as 12 p and 13 as 01 p. Milliseconds follow the
    // point without padding, so 9 ms reads ".9", not ".009".
    const struct {
        QTime Time;
        QString Expected;
    } ranAt[] = {{QTime(0, 5, 7, 9), u"12:05:07.9 a"_s},
                 {QTime(13, 0, 0, 120), u"01:00:00.120 p"_s},
                 {QTime(12, 30, 0, 0), u"12:30:00.0 p"_s},
                 {QTime(11, 59, 59, 999), u"11:59:59.999 a"_s}};
    for (const auto& c : ranAt)
        EXPECT_EQ(FormatRanAt(c.Time), c.Expected);
    // The run time comes in milliseconds. 3723004 is 3600000 + 120000 + 3000 + 4, so 01:02:03 and
    // 4 ms. The part after the point is a count and not a decimal fraction: 1005 ms reads
    // "00:00:01.5".
    EXPECT_EQ(FormatRunTime(0), u"00:00:00.0"_s);
    EXPECT_EQ(FormatRunTime(1005), u"00:00:01.5"_s);
    EXPECT_EQ(FormatRunTime(3723004), u"01:02:03.4"_s);
    EXPECT_EQ(CallLogTimingLine(QTime(14, 2, 3, 40), 250),
              u"Ran at:02:02:03.40 p\r\nRun time:00:00:00.250"_s);
}

TEST(CallLogLayoutTest, CodesAreMasked) {
    // Which parameter is masked depends on the procedure: the second for NTQ SIGN RECORD and JVS
    // IAM BIND USER, the first in the other masked rows. The mask has eight stars whatever the
    // length, so "x" and "scrambled codes" look alike, but an empty value stays empty.
    const struct {
        QString Procedure;
        QStringList Values;
        QStringList ExpectedLines;
    } cases[] = {
        {u"KDTV SIGCHECK"_s, {u"MYCODE"_s}, {u"literal\t********"_s}},
        {u"NTQ SIGN RECORD"_s, {u"4711"_s, u"scrambled"_s}, {u"literal\t4711"_s, u"literal\t********"_s}},
        {u"NTQ SIGN RECORD"_s, {u"4711"_s, QString()}, {u"literal\t4711"_s, u"literal\t"_s}},
        {u"JVS AV CODE"_s, {u"scrambled codes"_s}, {u"literal\t********"_s}},
        {u"JVS CVC"_s, {u"a^b^c"_s}, {u"literal\t********"_s}},
        {u"JVS ESSO VALIDATE"_s, {u"token"_s}, {u"literal\t********"_s}},
        {u"JVS SIGNON SETUP"_s, {u"-35^phrase"_s, u"1"_s}, {u"literal\t********"_s, u"literal\t1"_s}},
        {u"JVS IAM BIND USER"_s, {u"SECID"_s, u"bind"_s}, {u"literal\tSECID"_s, u"literal\t********"_s}},
        {u"KDTV1 ACDATA"_s, {u"MYCODE"_s}, {u"literal\tMYCODE"_s}},
        {u"kdtv sigcheck"_s, {u"x"_s}, {u"literal\t********"_s}}, // in any case
    };
    for (const auto& c : cases) {
        TParams params;
        for (int i = 0; i < c.Values.size(); ++i) {
            params[i].PType = TParamType::literal;
            params[i].Value = c.Values[i];
        }
        const QStringList header = BuildCallLogHeader(c.Procedure, params, std::nullopt);
        // Skipping the four fixed header lines leaves just the parameter lines.
        EXPECT_EQ(header.mid(4), c.ExpectedLines) << c.Procedure.toStdString();
    }
    // List values of a secret parameter are masked too.
    TParams params;
    params[0].PType = TParamType::list;
    params[0].Mult.Set(u"1"_s, u"code"_s);
    // Only the value is hidden; the subscript stays readable.
    EXPECT_EQ(BuildCallLogHeader(u"KDTV SIGCHECK"_s, params, std::nullopt).back(), u"\t(1)=********"_s);
}

TEST(CallLogLimitTest, TrimsFromTheFrontBeforeAdding) {
    TCallLog log;
    EXPECT_EQ(log.Limit(), 100);
    log.SetLimit(50);
    // With a limit of 50, the 51st round has to drop entry "0", leaving "1" to "50".
    for (int i = 0; i < 51; ++i) {
        // Trimming comes before adding, so the log stays within its limit even right after an
        // Append. In the other order it would hold one entry too many until the next call.
        log.MakeRoom();
        log.Append({QString::number(i)});
        EXPECT_LE(log.Count(), 50);
    }
    ASSERT_EQ(log.Count(), 50);
    EXPECT_EQ(log.Entry(0)->front(), u"1"_s);
    EXPECT_EQ(log.Entry(49)->front(), u"50"_s);
    // Lowering the limit takes effect at the next logged call.
    log.SetLimit(5);
    EXPECT_EQ(log.Count(), 50);
    // Room for one more under a limit of 5 means cutting 50 entries down to 4: "47" to "50" stay,
    // and "51" makes five.
    log.MakeRoom();
    log.Append({u"51"_s});
    ASSERT_EQ(log.Count(), 5);
    EXPECT_EQ(log.Entry(0)->front(), u"47"_s);
    // Limits of 0 or below are ignored.
    log.SetLimit(0);
    log.SetLimit(-3);
    EXPECT_EQ(log.Limit(), 5);
    // Index 5 is one past the last of five entries. Entry() answers with a null pointer outside
    // the log, so callers must test it before use.
    EXPECT_EQ(log.Entry(5), nullptr);
    EXPECT_EQ(log.Entry(-1), nullptr);
}

TEST(CallLogLimitTest, LoadingAnEntryOutsideTheLogLeavesTheTarget) {
    // Unlike the local TCallLog above, this log is shared across the program. It is cleared first,
    // as other tests may have filled it, and again at the end.
    CallLog().Clear();
    CallLog().Append({u"A"_s, u"B"_s});
    QStringList target{u"keep"_s};
    // With one entry in the log, index 1 is just past the end.
    LoadCallLogEntry(target, 1);
    LoadCallLogEntry(target, -1);
    EXPECT_EQ(target, QStringList{u"keep"_s});
    LoadCallLogEntry(target, 0);
    // A successful load replaces the target; "keep" is gone rather than followed by the entry.
    EXPECT_EQ(target, (QStringList{u"A"_s, u"B"_s}));
    EXPECT_EQ(CallLogCount(), 1);
    CallLog().Clear();
}

TEST(ConnectArgumentsTest, SwitchesOfTheCommandLine) {
    // Names match in any case and in the short forms S and P, but only as whole names: D=123 and
    // DEBUGX set nothing. When a switch is repeated the last one wins, and a value ends at a
    // second "=", so S=a=b gives "a". The port stays text here, even when it is not a number.
    const struct {
        QStringList Arguments;
        bool Debug, ShowCalls;
        QString Server, Port;
    } cases[] = {
        {{u"SERVER=alpha"_s, u"PORT=9300"_s}, false, false, u"alpha"_s, u"9300"_s},
        {{u"s=Beta.Example"_s, u"p=9"_s}, false, false, u"Beta.Example"_s, u"9"_s},
        {{u"debug"_s, u"ShowRpcs"_s}, true, true, QString(), QString()},
        {{u"S=one"_s, u"S=two"_s}, false, false, u"two"_s, QString()},
        {{u"D=123"_s, u"SSHUSER=x"_s, u"DEBUGX"_s}, false, false, QString(), QString()},
        {{u"S=a=b"_s}, false, false, u"a"_s, QString()},
        {{u"Port=abc"_s}, false, false, QString(), u"abc"_s},
    };
    for (const auto& c : cases) {
        const ConnectArguments parsed = ParseConnectArguments(c.Arguments);
        const std::string label = c.Arguments.join(u' ').toStdString();
        EXPECT_EQ(parsed.Debug, c.Debug) << label;
        EXPECT_EQ(parsed.ShowCalls, c.ShowCalls) << label;
        EXPECT_EQ(parsed.Server, c.Server) << label;
        EXPECT_EQ(parsed.PortText, c.Port) << label;
    }
    EXPECT_EQ(PortFromText(u"9300"_s), 9300);
    // Text that is no number, like empty text, falls back to port 9200.
    EXPECT_EQ(PortFromText(u"abc"_s), 9200);
    EXPECT_EQ(PortFromText(QString()), 9200);
}
