#pragma once
// The note, order and consult calls whose parameters are set one by one on the shared broker
// (list subscripts of their own): each answers the first reply line, empty when there is none.
// A failure reported by the server travels on as EBrokerError.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace app {

using TSubscriptedValues = QList<QPair<QString, QString>>;

// "NTQ CREATE RECORD": patient, title, three empty literals, the text list, the visit
// ("location;date/time;category").
QString CreateNoteRecord(const QString& patient, const QString& title, const TSubscriptedValues& text,
                         const QString& visit);
// "NTQ UPDATE RECORD": the note and the fields to set ("(1202)" author, "(1208)" co-signer,
// "(1205)" and "(1211)" locations).
QString UpdateNoteRecord(const QString& noteId, const TSubscriptedValues& fields);
// A call of literal parameters only ("KDTV ORDER", "KDTV CONCOMP").
QString CallBrokerLiterals(const QString& procedure, const QStringList& literals);

} // namespace app
