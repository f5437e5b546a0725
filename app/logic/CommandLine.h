#pragma once
#include <QString>
#include <QStringList>

namespace app {

// The patient of the "D=" switches (any letter case; the last one wins); the value runs up
// to a second "=", if any. Control characters are dropped: the value travels as a literal.
QString PatientIdFromArguments(const QStringList& arguments);

// `EntryDate` from "KDTV PATIENT" piece 7: its first 8 characters ("12/20/19"), or the whole
// date when it is written with four year digits ("12/20/2019 10:30" gives "12/20/2019").
QString EntryDateFrom(const QString& visitDateText);

} // namespace app
