/*
 * Answers the start-up's calls from the test's own tables or from the server. Lines records each
 * call, then looks for a refusal, then for a replaced reply, and only then uses the wire; Line and
 * UserHasKey both go through it, so they follow the same order.
 */
#include "StartupCallRecorder.h"

#include "broker/wire/BrokerError.h"
#include "broker/wire/ErrorTable.h"

TStartupCallRecorder::TStartupCallRecorder(unsigned short port) {
    FClient.Connect(port);
    FClient.SignOnProvider();
}

QStringList TStartupCallRecorder::Lines(const QString& procedure, const QStringList& literals) {
    // Appended before anything can throw, so a refused call still counts as the last one made.
    Calls.append({procedure, literals});
    if (const auto refusal = Refusals.constFind(procedure); refusal != Refusals.cend())
        throw EBrokerError(refusal->toStdString(), refusal->toStdString(), kCodeServerError, {});
    // A replaced reply never reaches the server, so a procedure that changes something there has
    // no effect.
    if (const auto reply = Replies.constFind(procedure); reply != Replies.cend())
        return *reply;
    std::vector<TWireArgument> args;
    for (const QString& literal : literals)
        args.push_back(LiteralArg(literal.toStdString()));
    const TWireReply reply = FClient.Call(procedure.toStdString(), std::move(args));
    if (!reply.Received || reply.IsError)
        throw EBrokerError(reply.Text, reply.Text, kCodeServerError, {});
    QStringList lines;
    for (const std::string& line : reply.Lines())
        lines.append(QString::fromStdString(line));
    return lines;
}

QString TStartupCallRecorder::Line(const QString& procedure, const QStringList& literals) {
    const QStringList lines = Lines(procedure, literals);
    return lines.isEmpty() ? QString() : lines.first();
}

bool TStartupCallRecorder::UserHasKey(const QString& key) {
    return Line(QStringLiteral("KDWU HASKEY"), {key}) == u"1";
}

QStringList TStartupCallRecorder::Procedures() const {
    QStringList procedures;
    for (const auto& call : Calls)
        procedures.append(call.first);
    return procedures;
}
