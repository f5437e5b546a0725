#pragma once
// A report project file as text: a first line "TAVREL-REPORT-PROJECT 1", comment lines
// beginning with "#", and named reports, each from a line "[report NAME key=value ...]" to a
// line "[end]" holding the report's body (rich text with {{parameter}} places). The only key is
// "margin", the page margin in millimetres. Parsing is pure: no file is read here.
#include <QMap>
#include <QString>

#include <optional>

namespace report {

struct TReportLayout {
    QString Name;
    QString Body;
    double MarginMm = 18;
};

struct TReportProject {
    QMap<QString, TReportLayout> Reports;
};

// The project, or nothing with the reason (naming the line) in `error`.
std::optional<TReportProject> ParseReportProject(const QString& text, QString* error);

} // namespace report
