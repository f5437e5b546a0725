#pragma once
// The print preview a report is shown in. The standard one is QPrintPreviewDialog, from which
// the user prints (or, on a workstation without a printer, saves a PDF file); tests put a
// handler of their own in its place so that no modal window waits for a user.
#include <functional>

class QPrinter;
class QWidget;

namespace report {

class TReportDocument;

// Shows the document; true when the user printed it (or saved it as a PDF file).
using TReportPreviewHandler =
    std::function<bool(TReportDocument& document, QPrinter& printer, QWidget* parent)>;

// Installs `handler` (an empty one puts the standard preview back) and returns the previous one.
TReportPreviewHandler SetReportPreviewHandler(TReportPreviewHandler handler);

// Shows the document through the installed handler.
bool PreviewReport(TReportDocument& document, QPrinter& printer, QWidget* parent);

} // namespace report
