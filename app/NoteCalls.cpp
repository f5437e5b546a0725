/*
 * Calls are built up on the one shared broker in a fixed order: StartCall empties the old reply
 * and names the procedure, the setters fill parameters by position, and FirstLine sends the call
 * and reads the answer. No other call may use the broker between these steps, since it would work
 * on the same parameters and results.
 */
#include "app/NoteCalls.h"

#include "broker/SharedBroker.h"
#include "broker/Telvar.h"

namespace app {

namespace {

TTelvar& StartCall(const QString& procedure) {
    TTelvar& broker = EnsureSharedBroker();
    broker.Results().clear();
    broker.SetClearParameters(true);
    broker.SetClearResults(true);
    broker.SetRemoteProcedure(procedure);
    return broker;
}

void SetLiteral(TTelvar& broker, int index, const QString& value) {
    TParamRecord& param = broker.Param()[index];
    param.PType = TParamType::literal;
    param.Value = value;
}

void SetList(TTelvar& broker, int index, const TSubscriptedValues& entries) {
    TParamRecord& param = broker.Param()[index];
    param.PType = TParamType::list;
    // An empty list still marks the parameter as a list, but sets no subscripts.
    for (const auto& [subscript, value] : entries)
        param.Mult.Set(subscript, value);
}

QString FirstLine(TTelvar& broker) {
    broker.Call();
    return broker.Results().isEmpty() ? QString() : broker.Results().first();
}

} // namespace

QString CreateNoteRecord(const QString& patient, const QString& title, const TSubscriptedValues& text,
                         const QString& visit) {
    TTelvar& broker = StartCall(QStringLiteral("NTQ CREATE RECORD"));
    SetLiteral(broker, 0, patient);
    SetLiteral(broker, 1, title);
    // Positions 2 to 4 are filled with empty text so that the note text stays at 5 and the visit
    // at 6.
    for (int i = 2; i <= 4; ++i)
        SetLiteral(broker, i, QString());
    SetList(broker, 5, text);
    SetLiteral(broker, 6, visit);
    return FirstLine(broker);
}

QString UpdateNoteRecord(const QString& noteId, const TSubscriptedValues& fields) {
    TTelvar& broker = StartCall(QStringLiteral("NTQ UPDATE RECORD"));
    SetLiteral(broker, 0, noteId);
    SetList(broker, 1, fields);
    return FirstLine(broker);
}

QString CallBrokerLiterals(const QString& procedure, const QStringList& literals) {
    TTelvar& broker = StartCall(procedure);
    // The place in the list is the parameter's position, so a value left out would shift those
    // after it.
    for (int i = 0; i < literals.size(); ++i)
        SetLiteral(broker, i, literals.at(i));
    return FirstLine(broker);
}

} // namespace app
