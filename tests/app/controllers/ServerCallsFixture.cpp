/*
 * Carries test calls to the in-process server over one wire connection. Both call methods turn Qt
 * strings into wire arguments and pass the answer to Reply, which records the procedure and either
 * returns the lines or throws. SignOn must have run first, since it opens the connection and takes
 * the patient lock.
 */
#include "ServerCallsFixture.h"

#include "broker/wire/BrokerError.h"
#include "gui/GuiHarness.h"
#include "server/store/Database.h"

#include <vector>

void TServerCallsFixture::SetUp() {
    EnsureGuiApplication();
    SignOn();
}

void TServerCallsFixture::SignOn() {
    Client.Close();
    Client.Connect(Server.Port());
    Client.SignOnProvider();
    Lost = false;
    // Goes through Call, so Procedures already holds this lock when a test body starts.
    const QStringList lock = Call(QStringLiteral("KDTV1 LOCK"), {QStringLiteral("100^10")});
    ASSERT_EQ(lock.value(0).section(u'^', 0, 0), QStringLiteral("1")) << lock.join(u'|').toStdString();
}

QStringList TServerCallsFixture::Call(const QString& procedure, const QStringList& literals) {
    Literals[procedure] = literals;
    std::vector<TWireArgument> args;
    for (const QString& literal : literals)
        args.push_back(LiteralArg(literal.toStdString()));
    return Reply(procedure, Client.Call(procedure.toStdString(), std::move(args)));
}

QStringList TServerCallsFixture::CallWithList(const QString& procedure,
                                              const QList<QPair<QString, QString>>& items,
                                              const QStringList& literals) {
    std::vector<TWireEntry> entries;
    for (const auto& [subscript, value] : items)
        entries.push_back({subscript.toStdString(), value.toStdString()});
    std::vector<TWireArgument> args{ListArg(std::move(entries))};
    for (const QString& literal : literals)
        args.push_back(LiteralArg(literal.toStdString()));
    return Reply(procedure, Client.Call(procedure.toStdString(), std::move(args)));
}

// Gives the first column of the first row, or -1 when there is no row, which keeps that apart from
// a count of 0. An empty value binds nothing.
std::int64_t TServerCallsFixture::Count(const std::string& sql, const std::string& value) {
    TStatement st = Server.Db().Prepare(sql);
    if (!value.empty())
        st.Bind(1, value);
    return st.Step() ? st.Int(0) : -1;
}

QStringList TServerCallsFixture::Reply(const QString& procedure, const TWireReply& reply) {
    Procedures << procedure;
    // Lost is set before the throw, so Connected is already false when a controller catches the
    // error.
    if (!reply.Received) {
        Lost = true;
        throw EBrokerError("The connection to the server is lost.", "connection lost", 0, "");
    }
    if (reply.IsError)
        throw EBrokerError(reply.Text, procedure.toStdString(), 0, "");
    QStringList lines;
    for (const std::string& line : reply.Lines())
        lines << QString::fromStdString(line);
    return lines;
}
