// The argument list of a call: auto-extension, kinds, lists with case-blind subscripts,
// the "is undefined" message, and how a reply text becomes lines.
#include "BrokerTestSupport.h"

#include "broker/Params.h"
#include "broker/Telvar.h"

TEST(Params, ReadingBeyondTheEndExtendsWithUndefinedEntries) {
    TParams params;
    // Indexing is what grows the list: asking an empty list for entry 3 creates entries 0 to 3, so
    // even a read changes Count.
    TParamRecord& fourth = params[3];
    EXPECT_EQ(params.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(params[i].PType, TParamType::undefined);
        EXPECT_TRUE(params[i].Value.isEmpty());
    }
    EXPECT_EQ(&fourth, &params[3]); // reading again does not extend
    EXPECT_EQ(params.Count(), 4);
    // Undefined arguments leave nothing on the wire.
    std::vector<TWireArgument> wire = params.ToWire();
    // ToWire keeps one element per parameter, undefined ones included, so positions agree on both
    // sides. The size is asserted because the next line indexes into the vector.
    ASSERT_EQ(wire.size(), 4u);
    EXPECT_EQ(wire[2].PType, TParamType::undefined);
}

TEST(Params, AssignCopiesValueKindAndList) {
    TParams source;
    source[0].PType = TParamType::literal;
    source[0].Value = QStringLiteral("abc");
    source[1].PType = TParamType::list;
    source[1].Mult[QStringLiteral("1")] = QStringLiteral("one");
    source[1].Mult[QStringLiteral("2")] = QStringLiteral("two");
    TParams copy;
    // Gives the target six entries beforehand. Assign must replace them, not merge, so the count
    // falls to two.
    copy[5].Value = QStringLiteral("gone");
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0].Value, u"abc");
    EXPECT_EQ(copy[1].PType, TParamType::list);
    EXPECT_EQ(copy[1].Mult.Count(), 2);
    EXPECT_EQ(copy[1].Mult.Get(QStringLiteral("2")), u"two");
    source[1].Mult[QStringLiteral("2")] = QStringLiteral("changed");
    EXPECT_EQ(copy[1].Mult.Get(QStringLiteral("2")), u"two"); // a copy, not a share
}

// Replacing a value under another spelling keeps both the position and the spelling of the first
// insertion: after "b", "A", "B" the list is still "b", "A", with "3" under "b".
TEST(Mult, SubscriptsCompareIgnoringCaseAndKeepInsertionOrder) {
    TMult mult;
    mult[QStringLiteral("b")] = QStringLiteral("1");
    mult[QStringLiteral("A")] = QStringLiteral("2");
    mult[QStringLiteral("B")] = QStringLiteral("3"); // replaces "b"
    ASSERT_EQ(mult.Count(), 2);
    EXPECT_EQ(mult.Subscript(0), u"b");
    EXPECT_EQ(mult.Get(QStringLiteral("b")), u"3");
    EXPECT_EQ(mult.Get(QStringLiteral("a")), u"2");
    EXPECT_EQ(mult.First(), u"b");
    EXPECT_EQ(mult.Last(), u"A");
    EXPECT_EQ(mult.Position(QStringLiteral("a")), 1);
    EXPECT_EQ(mult.Position(QStringLiteral("zz")), -1);
    // A position outside the list gives empty text, whereas Get on a missing subscript raises
    // EMultError.
    EXPECT_EQ(mult.Subscript(2), u"");
    EXPECT_EQ(mult.Subscript(-1), u"");
}

TEST(Mult, SortedKeepsSubscriptOrder) {
    TMult mult;
    // Sorting is switched on before the first insertion, so "c", "A", "b" must each find their
    // place as they arrive.
    mult.SetSorted(true);
    for (const char* s : {"c", "A", "b"}) {
        mult.Set(QString::fromLatin1(s), QStringLiteral("v"));
    }
    EXPECT_EQ(mult.Subscript(0), u"A");
    EXPECT_EQ(mult.Subscript(1), u"b");
    EXPECT_EQ(mult.Subscript(2), u"c");
    EXPECT_EQ(mult.Position(QStringLiteral("C")), 2);
}

// An empty From starts outside the list: direction 1 then yields the first subscript and -1 the
// last. An empty Expected means that the walk ran off an end or that From is unknown.
struct OrderCase {
    const char* From;
    int Direction;
    const char* Expected;
};

TEST(Mult, OrderWalksByPosition) {
    TMult mult;
    for (const char* s : {"x", "y", "z"}) {
        // The values are left empty on purpose of the walk: Order goes by subscripts and
        // positions, so an empty value must not end it.
        mult.Set(QString::fromLatin1(s), QString());
    }
    const OrderCase cases[] = {
        {"", 1, "x"},   {"", -1, "z"}, {"x", 1, "y"},   {"Y", 1, "z"},    {"z", 1, ""},
        {"z", -1, "y"}, {"x", -1, ""}, {"nope", 1, ""}, {"nope", -1, ""},
    };
    for (const OrderCase& c : cases) {
        EXPECT_EQ(mult.Order(QString::fromLatin1(c.From), c.Direction), QString::fromLatin1(c.Expected))
            << c.From << " " << c.Direction;
    }
    TMult empty;
    EXPECT_EQ(empty.Order(QString(), 1), u"");
    EXPECT_EQ(empty.First(), u"");
    EXPECT_EQ(empty.Last(), u"");
}

// Assigning lines drops the earlier entries and uses each line's index as its subscript, so
// "second" is found under "1".
TEST(Mult, AssignFromLinesNumbersFromZero) {
    TMult mult;
    mult.Set(QStringLiteral("old"), QStringLiteral("x"));
    mult.Assign(QStringList{QStringLiteral("first"), QStringLiteral("second")});
    ASSERT_EQ(mult.Count(), 2);
    EXPECT_EQ(mult.Subscript(0), u"0");
    EXPECT_EQ(mult.Get(QStringLiteral("1")), u"second");
    EXPECT_FALSE(mult.Contains(QStringLiteral("old")));
}

TEST(Mult, ReadingAMissingSubscriptNamesTheBrokerArgumentAndList) {
    // Turns the outcome of a read into text. A read that does not throw yields "no error", which
    // then fails the comparison with a readable message.
    auto message = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const EMultError& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // Must be declared before the brokers. It points QSettings at a temporary directory, and a
    // TTelvar reads its settings there and writes missing defaults back.
    TTempSettings settings;
    TTelvar unnamed;
    EXPECT_EQ(message([&] { (void)unnamed.Param()[0].Mult.Get(QStringLiteral("X")); }),
              "TTelvar_instance.Param[0].Mult[X]\r\nis undefined");
    TTelvar named;
    named.setObjectName(QStringLiteral("brkrMain"));
    // Taking the value as a QString counts as a read and raises the error, while assigning through
    // the same brackets adds the subscript.
    EXPECT_EQ(message([&] { QString v = named.Param()[2].Mult[QStringLiteral("k")]; }),
              "brkrMain.Param[2].Mult[k]\r\nis undefined");
    // A list outside a broker has no owner or argument index to name, so the message falls back to
    // a fixed name.
    TMult loose;
    EXPECT_EQ(message([&] { (void)loose.Get(QStringLiteral("q")); }), "TMult_instance[q]\r\nis undefined");
}

struct SplitCase {
    const char* Name;
    QString Text;
    QStringList Lines;
};

// A break ends a line; it does not separate two. In "a\r\n\r\nb\r\n\r\n" the second and fourth
// breaks each close an empty line, giving "a", "", "b", "", and nothing follows the last break.
// Carriage return plus line feed is one break only in that order.
TEST(Results, ReplyTextSplitsAtEveryKindOfLineBreak) {
    const SplitCase cases[] = {
        {"empty", QString(), {}},
        {"one line", QStringLiteral("abc"), {QStringLiteral("abc")}},
        {"CR LF", QStringLiteral("a\r\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"lone CR", QStringLiteral("a\rb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"lone LF", QStringLiteral("a\nb"), {QStringLiteral("a"), QStringLiteral("b")}},
        {"LF CR is two breaks",
         QStringLiteral("a\n\rb"),
         {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        {"trailing break adds no line", QStringLiteral("a\r\n"), {QStringLiteral("a")}},
        {"empty lines kept",
         QStringLiteral("a\r\n\r\nb\r\n\r\n"),
         {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}},
        {"only a break", QStringLiteral("\r\n"), {QString()}},
        {"mixed",
         QStringLiteral("1\r2\n3\r\n4"),
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(TTelvar::SplitReplyLines(c.Text), c.Lines) << c.Name;
    }
}
