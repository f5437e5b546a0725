#pragma once
// Server date numbers: seven digits of date, optionally "." and digits of the time of day.
// The client only tests their shape and hands them back to the server.
#include <QString>

// True when the text has at least 7 characters, the first 7 are digits, an 8th (if any) is "."
// and a 9th (if any) is a digit. Later characters are not examined.
bool IsServerDateText(const QString& text);

// The number the text stands for, or -1 when it is empty, fails the shape test, or is not a
// decimal number as a whole (the server sends well-formed numbers; anything else is refused
// the same way as a bad shape rather than turned into a half-read value).
double ServerDateValue(const QString& text);
