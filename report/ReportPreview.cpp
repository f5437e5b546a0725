/*
 * Shows a document through the installed handler or, when there is none, in the standard dialog.
 * The handler sits in one static slot, which SetReportPreviewHandler swaps and PreviewReport reads
 * on each call.
 */
#include "report/ReportPreview.h"

#include "report/ReportDocument.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace report {

namespace {

bool StandardPreview(TReportDocument& document, QPrinter& printer, QWidget* parent) {
    // Without a printer the preview's print button saves a PDF file.
    if (QPrinterInfo::availablePrinterNames().isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setObjectName(QStringLiteral("dlgLetterPreview"));
    preview.setWindowTitle(QStringLiteral("Letter Preview"));
    // The dialog asks for the pages through this signal, and Print lays them out for the target it
    // passes. The captured reference stays valid because exec returns only once the dialog is
    // closed.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&document](QPrinter* target) { document.Print(target); });
    return preview.exec() == QDialog::Accepted;
}

TReportPreviewHandler& Handler() {
    static TReportPreviewHandler handler;
    return handler;
}

} // namespace

TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler handler) {
    TReportPreviewHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

bool PreviewReport(TReportDocument& document, QPrinter& printer, QWidget* parent) {
    if (Handler())
        return Handler()(document, printer, parent);
    return StandardPreview(document, printer, parent);
}

} // namespace report
