#pragma once
// The rules of the sign-on windows that need no window: sizing, code splitting, division
// entries, the verify-code change decisions and the texts built from server replies.
#include <QString>
#include <QStringList>

namespace signon {

// The introduction text size used when the window is maximised, by screen width.
int IntroTextSizeForWidth(int screenWidth);

// The sign-on and notice windows are maximised under a large appearance or on a narrow screen.
bool UseLargeAppearance(bool largeScheme, int screenWidth);

struct AccessVerifyPair {
    QString Access;
    QString Verify;
    bool Complete = false; // false: fewer than two codes were given, the attempt ends as Cancel
};

// The two codes from the two boxes. With an empty verify box the access box may hold both,
// separated by ";" or blanks ("ABC;XYZ").
AccessVerifyPair SplitAccessVerify(const QString& accessBox, const QString& verifyBox);

// What OK in the verify-code window does with the three (already capitalised) texts.
enum class TVerifyChangeStep {
    SameCode,      // refuse, empty new and confirmation, focus new
    MismatchRetry, // refuse, empty confirmation only, focus confirmation
    MismatchReset, // refuse, empty both, focus new
    Send,          // ask the server
};
// `failures` counts mismatched confirmations since the new code was last edited; it is
// raised here on a mismatch.
TVerifyChangeStep DecideVerifyChange(const QString& oldCode, const QString& newCode,
                                     const QString& confirmCode, int& failures);
QString VerifyRefusalReason(TVerifyChangeStep step);
QString VerifyNotChangedText(const QString& reason);
QString VerifyHelpText(bool oldCodeEmpty, const QString& serverHelpLine);

// The connection line of the notice window; empty when nothing is to be shown.
QString NoticeConnectionLine(const QString& logonName, const QString& telvarError, int ipsecSecurity,
                             const QString& domainName, int ipProtocol);

// The introduction text lines as rich text: escaped, one paragraph per line, with web and
// mail addresses made into links the user can click.
QString IntroTextToHtml(const QStringList& lines);

QString AboutTelvarText(const QString& brokerVersion);

} // namespace signon
