#pragma once
// The rules of note signing and lab ordering that need no window: who must name an ordering
// provider, the note text as the document call carries it, the order's date, the co-signer
// search text and the identifiers a choice may carry.
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTime>

namespace notes {

// The keys the user holds, as "KDWU HASKEY" answers them.
struct TOrderKeys {
    bool Kdes = false;     // may order alone
    bool Kdelse = false;   // may order when also a provider
    bool Provider = false; // is a provider
};

// "1" when the user must choose the provider the orders are placed under, else "0".
QString OrderProviderNeeded(const TOrderKeys& keys);

// The note text list: one entry per editor line, subscript "TEXT",n,0 (n from 1), value the
// line cleaned for the server (tabs expanded to 8, control characters dropped).
QList<QPair<QString, QString>> NoteTextEntries(const QStringList& lines);

// The date parameter of a lab order: the short date, with "@" and the hours and minutes of
// the appointment when the clinic keeps appointment times. The 24-hour clock keeps an
// afternoon appointment apart from a morning one.
QString OrderDateParameter(const QDate& drawDate, bool timeShown, const QTime& drawTime);

// What "KDWTPP GETCOS" is asked with while a name is typed: the text in upper case without its
// last two characters.
QString CosignerSearchText(const QString& typed);

// A chosen person's identifier names somebody: not empty, "0" or "-1".
bool IsChosenPerson(const QString& id);

// Piece 1 of a document call's reply is a number above 0 (the call was accepted).
bool IsAcceptedReply(const QString& line);

} // namespace notes
