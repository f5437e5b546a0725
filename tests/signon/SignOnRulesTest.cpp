// The sign-on rules that need no window: sizing, code splitting, the verify-code change
// decisions, the texts built from replies, and the server-list lines.
#include "broker/signon/SignOnRules.h"
#include "broker/signon/ServerList.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace signon;

// The widths sit on both sides of each step, so a moved limit shows up: 699 still gives 9 and 700
// gives 10, 1899 gives 19 and 1900 gives 28. Between steps the size stays flat, as 900, 1024 and
// 1099 all give 15.
TEST(SignOnSizing, IntroTextSizeFollowsScreenWidth) {
    const struct {
        int Width;
        int Size;
    } cases[] = {{640, 9},   {699, 9},   {700, 10},  {749, 10},  {750, 11},
                 {899, 11},  {900, 15},  {1024, 15}, {1099, 15}, {1100, 16},
                 {1199, 16}, {1200, 19}, {1899, 19}, {1900, 28}, {3840, 28}};
    for (const auto& c : cases)
        EXPECT_EQ(IntroTextSizeForWidth(c.Width), c.Size) << c.Width;
}

// A true first argument wins whatever the width, so 1920 is still large. With false the width
// decides, and 800 itself already counts as normal.
TEST(SignOnSizing, LargeAppearanceByScheme) {
    EXPECT_TRUE(UseLargeAppearance(true, 1920));
    EXPECT_TRUE(UseLargeAppearance(false, 799));
    EXPECT_FALSE(UseLargeAppearance(false, 800));
}

// With the verify box empty, the access text is cut at semicolons or spaces. A run of them counts
// as one cut and outer blanks are dropped, so " ABC ;; XYZ " gives ABC and XYZ, and a third piece
// is ignored. Fewer than two pieces leave the pair incomplete with both codes empty, even when an
// access code was typed.
TEST(SignOnCodes, SplitAccessVerify) {
    const struct {
        QString Access;
        QString Verify;
        bool Complete;
        QString WantAccess;
        QString WantVerify;
    } cases[] = {
        {u"ABC"_s, u"XYZ"_s, true, u"ABC"_s, u"XYZ"_s},
        {u"ABC;XYZ"_s, {}, true, u"ABC"_s, u"XYZ"_s},
        {u"ABC XYZ"_s, {}, true, u"ABC"_s, u"XYZ"_s},
        {u" ABC ;; XYZ "_s, {}, true, u"ABC"_s, u"XYZ"_s},
        {u"ABC;XYZ;MORE"_s, {}, true, u"ABC"_s, u"XYZ"_s},
        // A typed verify code wins; the access box is taken as it stands.
        {u"ABC;XYZ"_s, u"QQQ"_s, true, u"ABC;XYZ"_s, u"QQQ"_s},
        {u"ABC"_s, {}, false, {}, {}},
        {u"ABC;"_s, {}, false, {}, {}},
        {{}, {}, false, {}, {}},
    };
    // The access text is printed on failure to tell the cases apart.
    for (const auto& c : cases) {
        const AccessVerifyPair pair = SplitAccessVerify(c.Access, c.Verify);
        EXPECT_EQ(pair.Complete, c.Complete) << c.Access.toStdString();
        EXPECT_EQ(pair.Access, c.WantAccess) << c.Access.toStdString();
        EXPECT_EQ(pair.Verify, c.WantVerify) << c.Access.toStdString();
    }
}

// The confirmation differs as well, so this pins the order of the two checks. A refused same code
// is not a mismatch and leaves the caller's counter at 0.
TEST(VerifyChange, SameCodeIsRefusedBeforeTheConfirmation) {
    int failures = 0;
    EXPECT_EQ(DecideVerifyChange(u"OLD12345"_s, u"OLD12345"_s, u"OTHER"_s, failures),
              TVerifyChangeStep::SameCode);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(VerifyRefusalReason(TVerifyChangeStep::SameCode),
              u"The new code is the same as the current one."_s);
}

// The counter belongs to the caller and is raised by the call itself. Counts 1 to 3 ask for
// another try; the call that brings it to 4 answers MismatchReset. The counter is not cleared by
// that answer, so it still reads 4 afterwards.
TEST(VerifyChange, FourthMismatchEmptiesBothBoxes) {
    int failures = 0;
    const TVerifyChangeStep expected[] = {TVerifyChangeStep::MismatchRetry, TVerifyChangeStep::MismatchRetry,
                                          TVerifyChangeStep::MismatchRetry, TVerifyChangeStep::MismatchReset};
    for (const TVerifyChangeStep want : expected)
        EXPECT_EQ(DecideVerifyChange(u"OLD"_s, u"NEW1"_s, u"NEW2"_s, failures), want);
    EXPECT_EQ(failures, 4);
    // The two texts differ only in the invitation to try again, which is left out once both boxes
    // are emptied.
    EXPECT_EQ(VerifyRefusalReason(TVerifyChangeStep::MismatchRetry),
              u"The confirmation code does not match.  Try again."_s);
    EXPECT_EQ(VerifyRefusalReason(TVerifyChangeStep::MismatchReset),
              u"The confirmation code does not match."_s);
    int fresh = 0;
    EXPECT_EQ(DecideVerifyChange(u"OLD"_s, u"NEW1"_s, u"NEW1"_s, fresh), TVerifyChangeStep::Send);
}

// The reason is set between two carriage returns, so "Why" becomes a line of its own. In the help
// text the line about the current code ends in \r\n while the other breaks are bare \r, and an
// empty server text still leaves the two closing returns.
TEST(VerifyChange, MessageTexts) {
    EXPECT_EQ(VerifyNotChangedText(u"Why"_s), u"Your VERIFY code was not changed.\rWhy\r"_s);
    EXPECT_EQ(VerifyHelpText(false, u"Codes need 8 characters."_s),
              u"Enter a new verify code and then confirm it.\r\rCodes need 8 characters."_s);
    EXPECT_EQ(VerifyHelpText(true, {}),
              u"Enter your current verify code first.\r\nEnter a new verify code and then confirm it.\r\r"_s);
}

// The third value picks the wording: 0 gives "a connection", 1 "a secure connection", 2 "an
// encrypted connection". The protocol number is put straight after "IPv". Without a logon name, or
// with an error text, the whole line is empty.
TEST(SignOnNotice, ConnectionLine) {
    const struct {
        QString Logon;
        QString Error;
        int IpSec;
        int Protocol;
        QString Want;
    } cases[] = {
        {u"jdoe"_s, {}, 0, 4, u"jdoe has a connection to ZELVO.ORG using IPv4."_s},
        {u"jdoe"_s, {}, 1, 6, u"jdoe has a secure connection to ZELVO.ORG using IPv6."_s},
        {u"jdoe"_s, {}, 2, 4, u"jdoe has an encrypted connection to ZELVO.ORG using IPv4."_s},
        {{}, {}, 2, 4, {}},
        {u"jdoe"_s, u"failed"_s, 0, 4, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NoticeConnectionLine(c.Logon, c.Error, c.IpSec, u"ZELVO.ORG"_s, c.Protocol), c.Want);
}

// The full stop that ends the sentence must stay outside the link, or the address would be wrong.
// Markup in the server's text is shown as text, which keeps it from changing the page.
TEST(SignOnIntro, LinksAreClickableAndTextIsEscaped) {
    const QString html = IntroTextToHtml({u"Help: https://help.example.org/signon."_s, u"a <b> & c"_s, {}});
    EXPECT_TRUE(
        html.contains(u"<a href=\"https://help.example.org/signon\">https://help.example.org/signon</a>."_s))
        << html.toStdString();
    EXPECT_TRUE(html.contains(u"a &lt;b&gt; &amp; c"_s));
    EXPECT_FALSE(html.contains(u"<b>"_s));
    EXPECT_TRUE(IntroTextToHtml({u"see www.zelvo.org"_s}).contains(u"href=\"http://www.zelvo.org\""_s));
}

TEST(SignOnAbout, VersionLine) {
    EXPECT_EQ(AboutTelvarText(u"QKB*1.1*65"_s), u"Telvar Version is QKB*1.1*65"_s);
}

TEST(ServerLines, ParseServerLine) {
    const struct {
        QString Line;
        QString Server;
        QString Port;
        QString User;
    } cases[] = {
        {u"srv1,9300=tunneluser"_s, u"srv1"_s, u"9300"_s, u"tunneluser"_s},
        {u"BROKERSERVER,9200"_s, u"BROKERSERVER"_s, u"9200"_s, {}},
        {u"srv2,9201="_s, u"srv2"_s, u"9201"_s, {}},
        {u"10.2.3.4,9200=a=b"_s, u"10.2.3.4"_s, u"9200"_s, u"a=b"_s},
        {u"lonely"_s, u"lonely"_s, {}, {}},
    };
    for (const auto& c : cases) {
        const ServerChoice choice = ParseServerLine(c.Line);
        EXPECT_EQ(choice.Server, c.Server) << c.Line.toStdString();
        EXPECT_EQ(choice.Port, c.Port) << c.Line.toStdString();
        EXPECT_EQ(choice.SshUser, c.User) << c.Line.toStdString();
    }
}

// The machine's lines come first in their own order and the user's new ones follow. Lines are
// compared without regard to case, so "SRV1,9200=" and "srv2,9300=OPS" are dropped and the
// machine's spelling stays.
TEST(ServerLines, UserEntriesAddOnlyWhatTheMachineLacks) {
    const QStringList merged = MergeServerLines({u"srv1,9200="_s, u"srv2,9300=ops"_s},
                                                {u"SRV1,9200="_s, u"srv3,9400="_s, u"srv2,9300=OPS"_s});
    EXPECT_EQ(merged, (QStringList{u"srv1,9200="_s, u"srv2,9300=ops"_s, u"srv3,9400="_s}));
}

// The name is judged by its characters and not parsed as an address: "ABBA" passes although it is
// none. Capital hex letters count and small ones do not, so "FE80::1" passes where "fe80::1"
// fails.
TEST(ServerLines, LiteralAddresses) {
    for (const QString& name : {u"10.2.3.4"_s, u"::1"_s, u"FE80::1"_s, u"ABBA"_s})
        EXPECT_TRUE(IsLiteralAddress(name)) << name.toStdString();
    for (const QString& name : {u"localhost"_s, u"fe80::1"_s, u"srv1"_s, u"10.2.3.4x"_s})
        EXPECT_FALSE(IsLiteralAddress(name)) << name.toStdString();
}
