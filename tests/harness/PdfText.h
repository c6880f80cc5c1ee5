#pragma once
// Text of a PDF file, read back with pdftotext (poppler-utils), and a barcode read back with zbarimg.

#include <QString>

namespace yytest {

// The text of every page, as pdftotext lays it out; an empty string when the tool failed.
QString PdfText(const QString& pdfFile);
// Whether zbarimg is installed.
bool HaveBarcodeReader();
// The symbols zbarimg finds in an image file, one per line without type prefix.
QString ReadBarcodes(const QString& imageFile);

} // namespace yytest
