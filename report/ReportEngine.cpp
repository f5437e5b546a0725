/*
 * Reads a letter template, fills one of its reports with the parameters and hands the result to
 * the print preview. Open must succeed before a report can be built; BuildReport takes the
 * parameters as they stand at that moment, so they are set before it runs. Opening and closing
 * touch only the project: parameters and paths last until they are changed.
 */
#include "report/ReportEngine.h"

#include "base/MessageBox.h"
#include "report/ReportPreview.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringDecoder>

namespace report {

namespace {

// Template files are small; anything larger is not one.
constexpr qint64 kMaxProjectBytes = 1 << 20;

} // namespace

// `reason` continues the sentence begun with the file name and brings its own full stop, as in
// "does not exist.".
void TReportEngine::ReportFailure(const QString& reason) const {
    ShowMessageBox(QStringLiteral("The letter template \"") + QDir::toNativeSeparators(FProjectFile) +
                       QStringLiteral("\" ") + reason + QStringLiteral("\r\nNothing was printed."),
                   QStringLiteral("Letter Template Error"), kMbError);
}

bool TReportEngine::Open() {
    // Dropped first, so a failed Open leaves no earlier project in use.
    FProject.reset();
    QFile file(FProjectFile);
    if (!file.exists()) {
        ReportFailure(QStringLiteral("does not exist."));
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        ReportFailure(QStringLiteral("cannot be read: ") + file.errorString() + u'.');
        return false;
    }
    // Checked before readAll, so an oversized file is never loaded into memory.
    if (file.size() > kMaxProjectBytes) {
        ReportFailure(QStringLiteral("is too large to be a letter template."));
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    // The decoder has its error state only once the text has been converted, so this test has to
    // follow the line above.
    if (decoder.hasError()) {
        ReportFailure(QStringLiteral("is not UTF-8 text."));
        return false;
    }
    QString error;
    FProject = ParseReportProject(text, &error);
    if (!FProject) {
        ReportFailure(QStringLiteral("cannot be used: ") + error + u'.');
        return false;
    }
    return true;
}

bool TReportEngine::CheckReport(const QString& name) const {
    if (FProject && FProject->Reports.contains(name))
        return true;
    ReportFailure(FProject ? QStringLiteral("holds no report \"") + name + QStringLiteral("\".")
                           : QStringLiteral("is not open."));
    return false;
}

std::unique_ptr<TReportDocument> TReportEngine::BuildReport(const QString& name) const {
    if (!FProject || !FProject->Reports.contains(name))
        return nullptr;
    // On a const map operator[] returns a copy, which this reference keeps alive; for a missing
    // name it would be an empty layout, hence the test above.
    const TReportLayout& layout = FProject->Reports[name];
    return std::make_unique<TReportDocument>(FillReportBody(layout.Body, FParameters), layout.MarginMm);
}

TReportOutcome TReportEngine::ExecuteReport(const QString& name, QWidget* parent) {
    TReportOutcome outcome;
    if (!CheckReport(name))
        return outcome;
    // Not null here, because CheckReport has just made the test BuildReport repeats.
    outcome.Document = BuildReport(name);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(name);
    // With the printer on the document's own layout, TReportDocument::Print lays the text out anew
    // only if the page is changed afterwards.
    printer.setPageLayout(outcome.Document->PageLayout());
    // A file name set on a printer makes it print to that file: only where there is no printer.
    if (!FSaveAsPath.isEmpty() && QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFileName(FSaveAsPath);
    outcome.Printed = PreviewReport(*outcome.Document, printer, parent);
    return outcome;
}

} // namespace report
