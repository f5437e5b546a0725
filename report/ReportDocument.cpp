#include "report/ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QLocale>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextCharFormat>
#include <QTextCursor>

namespace report {

namespace {

// The layout resolution: fine enough that the scaled print keeps its line breaks.
constexpr int kLayoutDpi = 600;
constexpr double kShrinkStep = 0.95;

QMarginsF MarginsOf(double marginMm) {
    return {marginMm, marginMm, marginMm, marginMm};
}

} // namespace

QPageLayout ReportPageLayout(QPageSize::PageSizeId size, double marginMm) {
    return QPageLayout(QPageSize(size), QPageLayout::Portrait, MarginsOf(marginMm), QPageLayout::Millimeter,
                       QMarginsF());
}

QPageLayout DefaultReportPageLayout(double marginMm) {
    const QLocale::Country country = QLocale::system().territory();
    // The territories that post on Letter paper; A4 elsewhere.
    const bool letter = country == QLocale::UnitedStates || country == QLocale::Canada ||
                        country == QLocale::Mexico || country == QLocale::Philippines;
    return ReportPageLayout(letter ? QPageSize::Letter : QPageSize::A4, marginMm);
}

TReportDocument::TReportDocument(const QString& html, double marginMm) : FDevice(1, 1, QImage::Format_RGB32) {
    const int dotsPerMetre = qRound(kLayoutDpi / 0.0254);
    FDevice.setDotsPerMeterX(dotsPerMetre);
    FDevice.setDotsPerMeterY(dotsPerMetre);
    FDocument.documentLayout()->setPaintDevice(&FDevice);
    FDocument.setDefaultFont(QFont(QStringLiteral("DejaVu Serif"), 11));
    FDocument.setDocumentMargin(0);
    FDocument.setHtml(html);
    // Latin text unshaped: no ligatures, so the printed words read back letter by letter (a
    // search for "Springfield" in the PDF finds it).
    QTextCursor all(&FDocument);
    all.select(QTextCursor::Document);
    QTextCharFormat unshaped;
    unshaped.setFontStyleStrategy(QFont::PreferNoShaping);
    all.mergeCharFormat(unshaped);
    LayOut(DefaultReportPageLayout(marginMm));
}

void TReportDocument::SetPageSize(double scale) {
    // The printable part of the page at the layout resolution; a larger page for the same text
    // is a smaller print once it is scaled onto the paper.
    const QRectF inches = FLayout.paintRect(QPageLayout::Inch);
    FDocument.setPageSize(QSizeF(inches.width() * kLayoutDpi / scale, inches.height() * kLayoutDpi / scale));
    FScale = scale;
}

void TReportDocument::LayOut(const QPageLayout& layout) {
    FLayout = layout;
    double scale = 1;
    SetPageSize(scale);
    while (FDocument.pageCount() > 1 && scale * kShrinkStep >= kMinimumScale) {
        scale *= kShrinkStep;
        SetPageSize(scale);
    }
}

int TReportDocument::PageCount() const {
    return FDocument.pageCount();
}

void TReportDocument::Print(QPagedPaintDevice* device) {
    // A page set up otherwise in the preview (size, orientation, margins) is laid out anew, so
    // the text is never stretched onto a page of another shape.
    const QPageLayout layout = device->pageLayout();
    if (!layout.isEquivalentTo(FLayout))
        LayOut(layout);
    FDocument.print(device);
}

bool TReportDocument::WritePdf(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(kLayoutDpi);
        writer.setCreator(QStringLiteral("Tavrel"));
        writer.setPageLayout(FLayout);
        FDocument.print(&writer);
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace report
