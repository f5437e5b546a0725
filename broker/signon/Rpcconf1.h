#pragma once
// "Connect To": the user picks one of the known servers, or adds one with "Add Server".
#include "BrokerHelp.h"
#include "HostLookup.h"

#include <QDialog>
#include <QStringList>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfrmAddServer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAddServer(QWidget* parent = nullptr);
    QString Address() const;
    QString Port() const;
    QString SshUser() const;
    // Whether the new server is reached over TLS.
    bool UseTls() const;
    void accept() override;

private:
    QLineEdit* FAddress = nullptr;
    QLineEdit* FPort = nullptr;
    QLineEdit* FSshUser = nullptr;
    QCheckBox* FTls = nullptr;
};

class TfrmRpcConf : public QDialog {
    Q_OBJECT
public:
    TfrmRpcConf(const QStringList& lines, QWidget* parent = nullptr);
    ~TfrmRpcConf() override;

    QString ChosenServer() const;
    QString ChosenPort() const;
    QString ChosenSshUser() const;

private:
    void ChooseLine(int index);
    void AddServer();
    void ShowAddress(const QString& server);
    void StopLookup();

    QComboBox* FServers = nullptr;
    QLabel* FAddress = nullptr;
    QLabel* FPort = nullptr;
    QLabel* FSshUser = nullptr;
    QPushButton* FOk = nullptr;
    std::shared_ptr<signon::THostLookupTicket> FLookup;
    signon::TBrokerHelpScope FHelp;
};

namespace signon {

// The known servers of the machine and the user, the default entry written when there are none.
QStringList KnownServerLines();

// Returns kOutcomeOk (1) with the outputs set, or kOutcomeCancel (2) leaving them unchanged.
// With one known server it is taken without a window.
int ChooseServerAndPort(QString& server, QString& port, QString& sshUser);
int ChooseServerAndPort(QString& server, QString& port);

} // namespace signon

// The server choice for the command-line connect: false when the user cancelled.
bool ChooseServer(QString& server, QString& port, QString& sshUser);
