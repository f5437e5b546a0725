#pragma once
// The server calls of note signing and of the lab orders: the signature check, the document
// calls, the co-signer questions and the order. Each answers the first reply line; a failure
// reported by the server is thrown.
#include "app/NoteCalls.h"

#include <QString>
#include <QStringList>

namespace app {

class INoteSigningCalls {
public:
    virtual ~INoteSigningCalls() = default;

    // "KDTV SIGCHECK": "1" when the code is the user's.
    virtual QString CheckSignature(const QString& code) = 0;
    // "NTQ CREATE RECORD": the new note's identifier.
    virtual QString CreateNote(const QString& patient, const QString& title, const TSubscriptedValues& text,
                               const QString& visit) = 0;
    // "NTQ REQUIRES COSIGNATURE": "1" when the user's note of this title needs a co-signer.
    virtual QString RequiresCosignature(const QString& title, const QString& user) = 0;
    // "KDWU HASKEY".
    virtual bool HoldsKey(const QString& key) = 0;
    // "KDWTPP GETDCOS": "id^name" of the user's default co-signer, empty when none.
    virtual QString DefaultCosigner() = 0;
    // "NTQ UPDATE RECORD".
    virtual QString UpdateNote(const QString& noteId, const TSubscriptedValues& fields) = 0;
    // "NTQ DELETE RECORD".
    virtual QString DeleteNote(const QString& noteId) = 0;
    // "NTQ SIGN RECORD" with the scrambled code (empty: the note stays unsigned): "1" when
    // signed, "0^why" when the server kept the note unsigned.
    virtual QString SignNote(const QString& noteId, const QString& scrambledCode) = 0;
    // "KDTV ORDER": patient, provider, location, order item, date.
    virtual QString OrderLab(const QStringList& literals) = 0;
    // "KDTVX CONSULT": the patient's pending consults of the service (empty: any service).
    virtual QStringList PendingConsults(const QString& patient, const QString& service) = 0;
    // "KDTV CONCOMP": the consult resolved with the note; "1" when it was.
    virtual QString CompleteConsult(const QString& consult, const QString& noteId, const QString& user) = 0;
};

} // namespace app
