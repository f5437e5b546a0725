/*
 * Declares the signing interface's implementation that reaches the server, so code written against
 * the interface need not know the broker. It has no fields: connection and call parameters belong
 * to the shared broker, and two instances would work on the same one.
 */
#pragma once
// The note signing calls through the shared broker and the call layer, as the program makes them.
#include "app/controllers/INoteSigningCalls.h"

namespace app {

class TBrokerNoteSigningCalls final : public INoteSigningCalls {
public:
    // Needed because the deleted copy constructor below, being user-declared, suppresses the
    // implicit default constructor. Deleting the copies also leaves no implicit moves.
    TBrokerNoteSigningCalls() = default;
    TBrokerNoteSigningCalls(const TBrokerNoteSigningCalls&) = delete;
    TBrokerNoteSigningCalls& operator=(const TBrokerNoteSigningCalls&) = delete;

    QString CheckSignature(const QString& code) override;
    QString CreateNote(const QString& patient, const QString& title, const TSubscriptedValues& text,
                       const QString& visit) override;
    QString RequiresCosignature(const QString& title, const QString& user) override;
    bool HoldsKey(const QString& key) override;
    QString DefaultCosigner() override;
    QString UpdateNote(const QString& noteId, const TSubscriptedValues& fields) override;
    QString DeleteNote(const QString& noteId) override;
    QString SignNote(const QString& noteId, const QString& scrambledCode) override;
    QString OrderLab(const QStringList& literals) override;
    QStringList PendingConsults(const QString& patient, const QString& service) override;
    QString CompleteConsult(const QString& consult, const QString& noteId, const QString& user) override;
};

} // namespace app
