#pragma once
// A controller's calls against the in-process server over a connection of the test's own:
// signed on as the demo provider, holding the lock of demo patient 100.
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class TServerCallsFixture : public ::testing::Test {
protected:
    void SetUp() override;
    // Connects again (after a restart), signs on and takes the lock of patient 100.
    void SignOn();

    // The reply lines; a refusal throws EBrokerError, a closed connection throws and sets Lost.
    QStringList Call(const QString& procedure, const QStringList& literals);
    QStringList CallWithList(const QString& procedure, const QList<QPair<QString, QString>>& items,
                             const QStringList& literals = {});
    bool Connected() const { return Client.IsOpen() && !Lost; }
    std::int64_t Count(const std::string& sql, const std::string& value = {});

    TTestServer Server;
    TWireClient Client;
    bool Lost = false;
    QStringList Procedures; // every call, oldest first

private:
    QStringList Reply(const QString& procedure, const TWireReply& reply);
};
