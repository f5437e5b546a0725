#pragma once
// A controller's calls against the in-process server over a connection of the test's own:
// signed on as the demo provider, holding the lock of demo patient 100.
#include "gui/GuiHarness.h"
#include "server/TestServer.h"
#include "server/WireClient.h"

#include <gtest/gtest.h>

#include <QList>
#include <QMap>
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
    // A box no step of a test expects fails the test instead of waiting for an answer.
    TScriptedMessageBoxes UnexpectedBoxes;
    bool Lost = false;
    QStringList Procedures;              // every call, oldest first
    QMap<QString, QStringList> Literals; // the literals of each procedure's last call

private:
    QStringList Reply(const QString& procedure, const TWireReply& reply);
};
