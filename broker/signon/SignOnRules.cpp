/*
 * Makes the decisions and texts of the sign-on windows from plain values, with no window or broker
 * involved. The functions stand alone, but some fit together: VerifyRefusalReason puts a step from
 * DecideVerifyChange into words, and VerifyNotChangedText wraps such a reason. The one value
 * carried from call to call is the failure count, which the caller owns.
 */
#include "SignOnRules.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace signon {

int IntroTextSizeForWidth(int screenWidth) {
    // The upper bounds are exclusive and must stay in ascending order: 700 gives 10, 1024 gives 15
    // and 1920 gives 28.
    if (screenWidth < 700)
        return 9;
    if (screenWidth < 750)
        return 10;
    if (screenWidth < 900)
        return 11;
    if (screenWidth < 1100)
        return 15;
    if (screenWidth < 1200)
        return 16;
    if (screenWidth < 1900)
        return 19;
    return 28;
}

bool UseLargeAppearance(bool largeScheme, int screenWidth) {
    return largeScheme || screenWidth < 800;
}

AccessVerifyPair SplitAccessVerify(const QString& accessBox, const QString& verifyBox) {
    AccessVerifyPair pair;
    // A filled verify box settles it: both texts are taken as they stand, even if the access box
    // holds a separator.
    if (!verifyBox.isEmpty()) {
        pair.Access = accessBox;
        pair.Verify = verifyBox;
        pair.Complete = true;
        return pair;
    }
    // Both codes in the access box: ";" and blanks separate them; runs of separators count once.
    QStringList parts;
    QString current;
    for (const QChar c : accessBox) {
        if (c == u';' || c == u' ') {
            if (!current.isEmpty())
                parts.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The last code has no separator after it. "ABC; XYZ" yields two parts, a third would be
    // ignored, and "ABC" alone returns an empty, incomplete pair.
    if (!current.isEmpty())
        parts.append(current);
    if (parts.size() < 2)
        return pair;
    pair.Access = parts.at(0);
    pair.Verify = parts.at(1);
    pair.Complete = true;
    return pair;
}

TVerifyChangeStep DecideVerifyChange(const QString& oldCode, const QString& newCode,
                                     const QString& confirmCode, int& failures) {
    // Tested first, so an unchanged code is refused without raising `failures`, whatever the
    // confirmation holds.
    if (oldCode == newCode)
        return TVerifyChangeStep::SameCode;
    if (newCode != confirmCode) {
        ++failures;
        // Starting from 0, mismatches one to three ask for the confirmation again and the fourth
        // resets. Setting the count back is left to the caller.
        return failures > 3 ? TVerifyChangeStep::MismatchReset : TVerifyChangeStep::MismatchRetry;
    }
    return TVerifyChangeStep::Send;
}

QString VerifyRefusalReason(TVerifyChangeStep step) {
    switch (step) {
    case TVerifyChangeStep::SameCode:
        return u"The new code is the same as the current one."_s;
    case TVerifyChangeStep::MismatchRetry:
        return u"The confirmation code does not match.  Try again."_s;
    case TVerifyChangeStep::MismatchReset:
        return u"The confirmation code does not match."_s;
    case TVerifyChangeStep::Send:
        break;
    }
    return {};
}

QString VerifyNotChangedText(const QString& reason) {
    return u"Your VERIFY code was not changed.\r"_s + reason + u"\r"_s;
}

QString VerifyHelpText(bool oldCodeEmpty, const QString& serverHelpLine) {
    QString text = u"Enter a new verify code and then confirm it.\r\r"_s + serverHelpLine;
    if (oldCodeEmpty)
        text.prepend(u"Enter your current verify code first.\r\n"_s);
    return text;
}

QString NoticeConnectionLine(const QString& logonName, const QString& telvarError, int ipsecSecurity,
                             const QString& domainName, int ipProtocol) {
    if (logonName.isEmpty() || !telvarError.isEmpty())
        return {};
    // Values other than 1 and 2 keep this plain wording, just as a protocol other than 6 reads as
    // IPv4.
    QString kind = u"a connection to "_s;
    if (ipsecSecurity == 1)
        kind = u"a secure connection to "_s;
    else if (ipsecSecurity == 2)
        kind = u"an encrypted connection to "_s;
    return logonName + u" has "_s + kind + domainName + u" using "_s +
           (ipProtocol == 6 ? u"IPv6."_s : u"IPv4."_s);
}

QString IntroTextToHtml(const QStringList& lines) {
    static const QRegularExpression link(uR"((https?://|ftp://|mailto:|www\.)[^\s<>"]+)"_s,
                                         QRegularExpression::CaseInsensitiveOption);
    QString html = u"<html><body>"_s;
    for (const QString& line : lines) {
        QString out;
        qsizetype last = 0;
        auto it = link.globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            // Text is escaped piece by piece: escaping the finished line would destroy the link
            // tags, and escaping it beforehand would change the text being matched.
            out += line.mid(last, match.capturedStart() - last).toHtmlEscaped();
            QString target = match.captured();
            // A sentence may end right after an address.
            while (!target.isEmpty() && QStringLiteral(".,;:!?)").contains(target.back()))
                target.chop(1);
            // Without a scheme the link would be taken as a relative path.
            const QString href =
                target.startsWith(u"www."_s, Qt::CaseInsensitive) ? u"http://"_s + target : target;
            out += u"<a href=\""_s + href.toHtmlEscaped() + u"\">"_s + target.toHtmlEscaped() + u"</a>"_s;
            // Counts the shortened target, so characters chopped from its end come out as ordinary
            // text in the next piece.
            last = match.capturedStart() + target.size();
        }
        out += line.mid(last).toHtmlEscaped();
        // The pre-wrap style keeps runs of blanks, and "&nbsp;" gives an empty line its height.
        html +=
            u"<div style=\"white-space: pre-wrap\">"_s + (out.isEmpty() ? u"&nbsp;"_s : out) + u"</div>"_s;
    }
    return html + u"</body></html>"_s;
}

QString AboutTelvarText(const QString& brokerVersion) {
    return u"Telvar Version is "_s + brokerVersion;
}

} // namespace signon
