#pragma once
// A filled report laid out for a printed page. The text is laid out once against a device of
// fixed resolution and scaled onto whatever it is printed on, so the preview, the printer and a
// PDF copy show the same lines and page breaks. A report longer than its page is drawn a little
// smaller, down to kMinimumScale of its size, before it takes a second page.
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QTextDocument>

class QPagedPaintDevice;

namespace report {

class TReportDocument {
public:
    static constexpr double kMinimumScale = 0.7;

    // `html` is the filled body; `marginMm` the report's page margin.
    TReportDocument(const QString& html, double marginMm);
    TReportDocument(const TReportDocument&) = delete;
    TReportDocument& operator=(const TReportDocument&) = delete;

    // Lays the text out for the page, orientation and margins of `layout`.
    void LayOut(const QPageLayout& layout);
    QPageLayout PageLayout() const { return FLayout; }
    int PageCount() const;
    // The text size relative to the template's (1 unless the report had to shrink to fit).
    double Scale() const { return FScale; }
    QString PlainText() const { return FDocument.toPlainText(); }

    // Prints onto `device` (a printer or a PDF writer), laid out for its page first.
    void Print(QPagedPaintDevice* device);
    // Writes the report as a PDF file; false when the file cannot be written.
    bool WritePdf(const QString& path, QString* error = nullptr);

private:
    void SetPageSize(double scale);

    QImage FDevice;
    QTextDocument FDocument;
    QPageLayout FLayout;
    double FScale = 1;
};

// A portrait page of that size with the report's margin all round.
QPageLayout ReportPageLayout(QPageSize::PageSizeId size, double marginMm);
// The letter page: the workstation's usual paper (Letter in North America, else A4).
QPageLayout DefaultReportPageLayout(double marginMm);

} // namespace report
