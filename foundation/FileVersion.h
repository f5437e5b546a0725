#pragma once
// Version texts that the build writes into every executable (see TavrelVersion.cmake): a named
// section ".tavrel_version" holding "name\0value\0" pairs. The About and start-up windows read
// them back from the program file itself.
#include <QString>

// The value called `name` ("FileVersion", "CompanyName", "ProductName", "InternalName",
// "OriginalFilename", "FileDescription", "Comments", "LegalCopyright", "LinkDate"), up to its
// first character of code 0; empty text when the file has no version section or no such value.
QString FileVersionValue(const QString& path, const QString& name);

// The section name and the marker its contents begin with.
inline constexpr const char* kVersionSectionName = ".tavrel_version";
inline constexpr const char* kVersionMarker = "TVLVERS1";
