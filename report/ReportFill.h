#pragma once
// A report body filled with its named parameters: "{{name}}" becomes the parameter's text
// (markup characters escaped, line breaks kept as line breaks), an unset parameter prints as
// nothing, and "{{#name}}...{{/name}}" keeps what it encloses only when the parameter has text
// other than blanks. Parameter values never add markup of their own.
#include <QMap>
#include <QString>

namespace report {

using TReportParameters = QMap<QString, QString>;

QString FillReportBody(const QString& body, const TReportParameters& parameters);

// A parameter value as rich text: escaped, CR LF / CR / LF as <br>, runs of blanks kept.
QString ParameterAsRichText(const QString& value);

} // namespace report
