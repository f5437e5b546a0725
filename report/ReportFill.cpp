/*
 * Fills a body in two passes: sections are kept or dropped, then the places left are replaced by
 * escaped values. In both, `from` marks the end of the last match, so the text between matches is
 * copied unchanged. The output of the second pass is not scanned again, so a value containing
 * "{{x}}" prints as written.
 */
#include "report/ReportFill.h"

#include <QRegularExpression>

namespace report {

QString ParameterAsRichText(const QString& value) {
    QString text = value;
    // CR LF goes before the lone CR; otherwise "a\r\nb" would get two line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Escaping must precede the replacements below, or their own "&nbsp;" and "<br>" would print
    // as text.
    QString out = text.toHtmlEscaped();
    // Rich text folds blanks; the values keep theirs ("FAX:      ").
    out.replace(QStringLiteral("  "), QStringLiteral("&nbsp; "));
    out.replace(u'\n', QStringLiteral("<br>"));
    return out;
}

QString FillReportBody(const QString& body, const TReportParameters& parameters) {
    static const QRegularExpression section(QStringLiteral(R"(\{\{#([A-Za-z0-9_]+)\}\}(.*?)\{\{/\1\}\})"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression place(QStringLiteral(R"(\{\{([A-Za-z0-9_]+)\}\})"));

    // Sections first (they do not nest), then the places left.
    QString kept;
    qsizetype from = 0;
    for (auto it = section.globalMatch(body); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        kept += body.mid(from, match.capturedStart() - from);
        if (!parameters.value(match.captured(1)).trimmed().isEmpty())
            kept += match.captured(2);
        from = match.capturedEnd();
    }
    kept += body.mid(from);

    QString filled;
    from = 0;
    for (auto it = place.globalMatch(kept); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        filled += kept.mid(from, match.capturedStart() - from);
        filled += ParameterAsRichText(parameters.value(match.captured(1)));
        from = match.capturedEnd();
    }
    filled += kept.mid(from);
    return filled;
}

} // namespace report
