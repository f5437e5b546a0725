/*
 * Parses a project in one pass over its lines. `open` is the state: while it holds a layout, lines
 * are gathered as its body until "[end]"; otherwise blank and "#" lines are skipped and anything
 * else must be a report header. The first fault ends the parse without a project, so a caller
 * never receives part of one.
 */
#include "report/ReportProject.h"

#include <QRegularExpression>
#include <QStringList>

namespace report {

namespace {

const QString kMagic = QStringLiteral("TAVREL-REPORT-PROJECT 1");

// Returns false in every case, so a caller can set the reason and leave in one statement; `error`
// may be null.
bool Fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// "[report NAME margin=12]": the name and the attributes into `layout`.
bool ReadReportLine(const QString& line, int number, TReportLayout& layout, QString* error) {
    // The attributes are captured as one string and split below. A value may not contain blanks,
    // and the last one gives back the closing bracket it first matched.
    static const QRegularExpression shape(
        QStringLiteral(R"(^\[report\s+([A-Za-z0-9_]+)((?:\s+[a-z]+=\S+)*)\s*\]$)"));
    const QRegularExpressionMatch match = shape.match(line);
    if (!match.hasMatch())
        return Fail(error, QStringLiteral("line %1: a report begins with \"[report NAME]\"").arg(number));
    layout.Name = match.captured(1);
    const QStringList attributes = match.captured(2).split(u' ', Qt::SkipEmptyParts);
    for (const QString& attribute : attributes) {
        const QString key = attribute.section(u'=', 0, 0);
        const QString value = attribute.section(u'=', 1);
        bool ok = false;
        const double margin = value.toDouble(&ok);
        // Both ends of the range are allowed: margin=0 and margin=60 pass, margin=61 and
        // margin=12mm are refused. Without the attribute the layout keeps its default.
        if (key != u"margin" || !ok || margin < 0 || margin > 60)
            return Fail(error,
                        QStringLiteral("line %1: unknown or bad setting \"%2\"").arg(number).arg(attribute));
        layout.MarginMm = margin;
    }
    return true;
}

} // namespace

std::optional<TReportProject> ParseReportProject(const QString& text, QString* error) {
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A byte order mark is not white space, so trimmed() would leave it and the first line would
    // not match.
    if (normalised.startsWith(QChar(0xFEFF)))
        normalised.remove(0, 1);
    const QStringList lines = normalised.split(u'\n');
    if (lines.isEmpty() || lines.front().trimmed() != kMagic) {
        Fail(error, QStringLiteral("line 1: not a report project (it must begin with \"%1\")").arg(kMagic));
        return std::nullopt;
    }
    TReportProject project;
    std::optional<TReportLayout> open;
    QStringList body;
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines[i];
        const int number = i + 1;
        if (open) {
            // Tested before the blank and "#" checks, so such lines inside a body are kept as
            // text. An indented "[end]" also closes the report.
            if (line.trimmed() == u"[end]") {
                open->Body = body.join(u'\n');
                project.Reports.insert(open->Name, *open);
                open.reset();
                body.clear();
            } else {
                body << line;
            }
            continue;
        }
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u'#'))
            continue;
        TReportLayout layout;
        if (!ReadReportLine(trimmed, number, layout, error))
            return std::nullopt;
        // Refused here because insert would silently replace the earlier report.
        if (project.Reports.contains(layout.Name)) {
            Fail(error,
                 QStringLiteral("line %1: the report \"%2\" is there twice").arg(number).arg(layout.Name));
            return std::nullopt;
        }
        open = layout;
    }
    if (open) {
        Fail(error, QStringLiteral("the report \"%1\" has no \"[end]\" line").arg(open->Name));
        return std::nullopt;
    }
    if (project.Reports.isEmpty()) {
        Fail(error, QStringLiteral("the file holds no report"));
        return std::nullopt;
    }
    return project;
}

} // namespace report
