#pragma once
// Conversions of free text: numbers typed by the user and text bound for a note line.
#include <QString>

// The decimal value of the text in the workstation's number format (the system locale's
// decimal point); `fallback` when the text is not a number. Group separators are not accepted
// and surrounding blanks are ignored. Never fails.
double TextToNumberDef(const QString& text, double fallback);

// The text made safe for a note line: tabs expanded to the next multiple of `tabWidth`
// (at least one blank), line breaks turned into blanks, other control characters dropped,
// codes 128 to 159 replaced by "?", the no-break space turned into a blank. A result that ends
// in a blank ends in exactly one blank. Characters above code 255 are copied unchanged.
QString CleanDisplayText(const QString& text, int tabWidth = 8);
