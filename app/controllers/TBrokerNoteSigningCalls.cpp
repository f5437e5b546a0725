/*
 * Passes the signing requests to the call layer and hands back the reply as a line, a list or, for
 * the key question, a yes or no. The two calls that carry a signature code run inside a wrapper
 * that clears the shared broker's parameters afterwards. The object itself keeps nothing between
 * calls.
 */
#include "app/controllers/TBrokerNoteSigningCalls.h"

#include "app/RemoteCalls.h"
#include "broker/SharedBroker.h"
#include "broker/Telvar.h"

namespace app {

namespace {

// The broker keeps a call's parameters until the next call: a signature code does not wait there.
void ForgetCallParameters() {
    if (TTelvar* broker = SharedBroker())
        broker->Param().Clear();
}

// Runs a call that carries a signature code and forgets its parameters, whatever the outcome.
template <typename Call> auto WithCodeForgotten(Call call) {
    // The reply is held in a local while the parameters are cleared. The catch clears them too and
    // rethrows, so the caller still gets the original failure. The call must return a value, since
    // a void one would not compile here.
    try {
        auto result = call();
        ForgetCallParameters();
        return result;
    } catch (...) {
        ForgetCallParameters();
        throw;
    }
}

} // namespace

QString TBrokerNoteSigningCalls::CheckSignature(const QString& code) {
    return WithCodeForgotten([&] { return CallLine(QStringLiteral("KDTV SIGCHECK"), {code}); });
}

QString TBrokerNoteSigningCalls::CreateNote(const QString& patient, const QString& title,
                                            const TSubscriptedValues& text, const QString& visit) {
    return CreateNoteRecord(patient, title, text, visit);
}

QString TBrokerNoteSigningCalls::RequiresCosignature(const QString& title, const QString& user) {
    return CallLine(QStringLiteral("NTQ REQUIRES COSIGNATURE"), {title, QStringLiteral("0"), user});
}

bool TBrokerNoteSigningCalls::HoldsKey(const QString& key) {
    // Only a reply of exactly "1" counts as holding the key: an empty line or "1^text" gives
    // false.
    return CallLine(QStringLiteral("KDWU HASKEY"), {key}) == u"1";
}

QString TBrokerNoteSigningCalls::DefaultCosigner() {
    return CallLine(QStringLiteral("KDWTPP GETDCOS"));
}

QString TBrokerNoteSigningCalls::UpdateNote(const QString& noteId, const TSubscriptedValues& fields) {
    return UpdateNoteRecord(noteId, fields);
}

QString TBrokerNoteSigningCalls::DeleteNote(const QString& noteId) {
    return CallLine(QStringLiteral("NTQ DELETE RECORD"), {noteId});
}

QString TBrokerNoteSigningCalls::SignNote(const QString& noteId, const QString& scrambledCode) {
    // Capturing by reference works because the wrapper runs the lambda before SignNote returns.
    return WithCodeForgotten([&] {
        return CallLine(QStringLiteral("NTQ SIGN RECORD"), {noteId, scrambledCode});
    });
}

// The list goes out as given, so the caller fixes the order of the literals.
QString TBrokerNoteSigningCalls::OrderLab(const QStringList& literals) {
    return CallBrokerLiterals(QStringLiteral("KDTV ORDER"), literals);
}

QStringList TBrokerNoteSigningCalls::PendingConsults(const QString& patient, const QString& service) {
    return CallLines(QStringLiteral("KDTVX CONSULT"), {patient, service});
}

QString TBrokerNoteSigningCalls::CompleteConsult(const QString& consult, const QString& noteId,
                                                 const QString& user) {
    return CallBrokerLiterals(QStringLiteral("KDTV CONCOMP"), {consult, noteId, user});
}

} // namespace app
