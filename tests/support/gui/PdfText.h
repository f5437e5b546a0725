#pragma once
// The text of a PDF file as poppler's pdftotext reads it (layout kept), and its page count, so
// letter tests check what a printed letter says rather than how it was built.
#include <QString>

// The file's text; empty with a failure of the test when it cannot be read.
QString PdfText(const QString& path);
// The number of pages pdfinfo reports; 0 when it cannot be read.
int PdfPageCount(const QString& path);
