// The server choice: the known-server lists of the machine and the user, the rules for zero,
// one and several entries, "Connect To" with its address panel, and "Add Server".
#include "SignOnTestSupport.h"
#include "broker/settings/SettingsStore.h"
#include "broker/settings/TlsSettings.h"
#include "broker/signon/Rpcconf1.h"
#include "broker/signon/ServerList.h"
#include "broker/signon/TunnelPrompt.h"
#include "gui/GuiHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace signon;

namespace {

// Stores one known-server entry the way the lists keep it: the key is "host,port" and the value is
// the SSH user, which may be empty. The entry "srv1,9300" with the value "tunneluser" comes back
// from KnownServerLines as "srv1,9300=tunneluser".
void AddEntry(QSettings::Scope scope, const QString& name, const QString& sshUser) {
    const auto settings = OpenZelvoSettings(scope);
    settings->setValue(u"Broker/Servers/"_s + name, sshUser);
}

// Reads the stored keys directly instead of going through KnownServerLines, which merges both
// scopes. NewServerIsStoredAtOnceAndChosen relies on machine entries staying out of this result:
// it has two of them and expects only the new user entry.
QStringList UserEntryNames() {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    settings->beginGroup(u"Broker/Servers"_s);
    return settings->childKeys();
}

// FSettings gives each test an empty pair of user and machine settings. The three outputs start as
// "unchanged" so that a test can tell an output that was left alone from one that was set to an
// empty text, which is a valid SSH user.
class ServerSelection : public ::testing::Test {
protected:
    TTempSettingsScope FSettings;
    QString FServer = u"unchanged"_s;
    QString FPort = u"unchanged"_s;
    QString FSshUser = u"unchanged"_s;
};

} // namespace

TEST_F(ServerSelection, NoEntriesChoosesTheDefaultWithoutAWindowAndStoresNothing) {
    // Stays in force for both choices below, so neither the empty list nor the list with one entry
    // may open a window.
    TNoModalGuard noWindow;
    ASSERT_EQ(ChooseServerAndPort(FServer, FPort, FSshUser), kOutcomeOk);
    EXPECT_EQ(FServer, u"BROKERSERVER"_s);
    EXPECT_EQ(FPort, u"9200"_s);
    EXPECT_EQ(FSshUser, QString());
    // A new workstation's user settings get no server entry the user did not give.
    EXPECT_EQ(UserEntryNames(), QStringList());
    // A machine-wide list given afterwards is what the next choice offers, alone.
    AddEntry(QSettings::SystemScope, u"clinic-server,9200"_s, QString());
    // One line means that the default server used above is not added to a list that has an entry
    // of its own.
    const QStringList lines = KnownServerLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(u"clinic-server,9200"_s)) << lines.first().toStdString();
    ASSERT_EQ(ChooseServerAndPort(FServer, FPort, FSshUser), kOutcomeOk);
    EXPECT_EQ(FServer, u"clinic-server"_s);
}

// Entries are compared without regard to case, in the server name and in the SSH user, and the
// machine's spelling is the one kept. The merged list then has one line, so the choice is made
// without a window.
TEST_F(ServerSelection, SameEntryForMachineAndUserIsOneLine) {
    AddEntry(QSettings::SystemScope, u"srv1,9300"_s, u"tunneluser"_s);
    AddEntry(QSettings::UserScope, u"SRV1,9300"_s, u"TUNNELUSER"_s);
    EXPECT_EQ(KnownServerLines(), QStringList{u"srv1,9300=tunneluser"_s});
    TNoModalGuard noWindow;
    ASSERT_EQ(ChooseServerAndPort(FServer, FPort, FSshUser), kOutcomeOk);
    EXPECT_EQ(FServer, u"srv1"_s);
    EXPECT_EQ(FPort, u"9300"_s);
    EXPECT_EQ(FSshUser, u"tunneluser"_s);
}

TEST_F(ServerSelection, TwoEntriesOpenTheWindowAndCancelLeavesTheOutputs) {
    AddEntry(QSettings::SystemScope, u"10.2.3.4,9200"_s, QString());
    AddEntry(QSettings::UserScope, u"srv1,9300"_s, u"tunneluser"_s);
    // The broker's folder, from which the help file shown while the window is open gets its path:
    // "/opt/zelvo" gives "/opt/zelvo/clagent.hlp".
    OpenZelvoSettings(QSettings::SystemScope)->setValue(u"Broker/BrokerDr"_s, u"/opt/zelvo"_s);
    qApp->setProperty("helpFile", u"Tavrel_help_file.chm"_s);
    QString shownFirst;
    QString address;
    QString helpWhileOpen;
    // Armed before the choice because ChooseServerAndPort returns only when the window has closed;
    // the action runs from the event loop in between. It copies what it sees into locals, so that
    // the checks after the call do not need the window.
    auto driver = DriveNextModal<TfrmRpcConf>(u"frmRpcConf"_s, [&](TfrmRpcConf* window) {
        SaveScreenshot(window, u"connect_to"_s);
        helpWhileOpen = qApp->property("helpFile").toString();
        auto* combo = window->findChild<QComboBox*>(u"cboServer"_s);
        shownFirst = combo->currentText();
        address = window->findChild<QLabel*>(u"pnlAddress"_s)->text();
        window->findChild<QPushButton*>(u"btnCancel"_s)->click();
    });
    EXPECT_EQ(ChooseServerAndPort(FServer, FPort, FSshUser), kOutcomeCancel);
    EXPECT_TRUE(driver->Done());
    // The machine's entry comes before the user's, and an empty SSH user still leaves the equals
    // sign at the end of the line.
    EXPECT_EQ(shownFirst, u"10.2.3.4,9200="_s);
    // An address as typed is shown without a look-up.
    EXPECT_EQ(address, u"10.2.3.4"_s);
    EXPECT_EQ(FServer, u"unchanged"_s);
    EXPECT_EQ(FPort, u"unchanged"_s);
    EXPECT_EQ(FSshUser, u"unchanged"_s);
    // The broker's help file while the window was open, the program's own again afterwards.
    EXPECT_EQ(helpWhileOpen, u"/opt/zelvo/clagent.hlp"_s);
    EXPECT_EQ(qApp->property("helpFile").toString(), u"Tavrel_help_file.chm"_s);
}

TEST_F(ServerSelection, ChosenLineGivesServerPortAndSshUser) {
    AddEntry(QSettings::SystemScope, u"10.2.3.4,9200"_s, QString());
    AddEntry(QSettings::SystemScope, u"srv1,9300"_s, u"tunneluser"_s);
    auto driver = DriveNextModal<TfrmRpcConf>(u"frmRpcConf"_s, [](TfrmRpcConf* window) {
        auto* combo = window->findChild<QComboBox*>(u"cboServer"_s);
        // The line is looked up by its whole text. If its format changed, findText would give -1,
        // the combo box would have no selection and the expected outputs would not follow.
        combo->setCurrentIndex(combo->findText(u"srv1,9300=tunneluser"_s));
        window->findChild<QPushButton*>(u"btnOk"_s)->click();
    });
    ASSERT_TRUE(ChooseServer(FServer, FPort, FSshUser));
    EXPECT_EQ(FServer, u"srv1"_s);
    EXPECT_EQ(FPort, u"9300"_s);
    EXPECT_EQ(FSshUser, u"tunneluser"_s);
}

TEST_F(ServerSelection, NewServerIsStoredAtOnceAndChosen) {
    AddEntry(QSettings::SystemScope, u"10.2.3.4,9200"_s, QString());
    AddEntry(QSettings::SystemScope, u"10.2.3.5,9200"_s, QString());
    // Takes the box that refuses the bad address. Without it a real message box would open and
    // wait inside the Add Server action.
    TRecordedSignOnMessages messages;
    std::unique_ptr<TModalDriver> addDriver;
    auto driver = DriveNextModal<TfrmRpcConf>(u"frmRpcConf"_s, [&](TfrmRpcConf* window) {
        // Armed from within the outer action, just before the button that opens the second window.
        // The click on btnNew returns after that window has closed, so the checks behind it
        // already see the new line selected.
        addDriver = DriveNextModal<TfrmAddServer>(u"frmAddServer"_s, [](TfrmAddServer* add) {
            SaveScreenshot(add, u"add_server"_s);
            // A comma would make two entries out of one: refused with a message.
            add->findChild<QLineEdit*>(u"edtAddress"_s)->setText(u"bad,name"_s);
            add->findChild<QPushButton*>(u"btnOk"_s)->click();
            // The refusal must leave the window open, since the corrected values are typed into
            // the same one and accepted by the second click.
            EXPECT_TRUE(add->isVisible());
            add->findChild<QLineEdit*>(u"edtAddress"_s)->setText(u"10.9.9.9"_s);
            add->findChild<QLineEdit*>(u"edtPort"_s)->setText(u"9555"_s);
            add->findChild<QLineEdit*>(u"edtSSHUsername"_s)->setText(u"ops"_s);
            add->findChild<QCheckBox*>(u"chkTLS"_s)->setChecked(true);
            add->findChild<QPushButton*>(u"btnOk"_s)->click();
        });
        window->findChild<QPushButton*>(u"btnNew"_s)->click();
        EXPECT_EQ(window->findChild<QComboBox*>(u"cboServer"_s)->currentText(), u"10.9.9.9,9555=ops"_s);
        EXPECT_EQ(window->findChild<QLabel*>(u"pnlAddress"_s)->text(), u"10.9.9.9"_s);
        window->findChild<QPushButton*>(u"btnOk"_s)->click();
    });
    ASSERT_EQ(ChooseServerAndPort(FServer, FPort, FSshUser), kOutcomeOk);
    EXPECT_EQ(FServer, u"10.9.9.9"_s);
    EXPECT_EQ(FPort, u"9555"_s);
    EXPECT_EQ(FSshUser, u"ops"_s);
    // The new entry goes to the user's settings alone, although the two existing entries belong to
    // the machine.
    EXPECT_EQ(UserEntryNames(), QStringList{u"10.9.9.9,9555"_s});
    // The TLS choice is kept apart from the SSH user but found by the same "host,port" name.
    // Comparing with an optional makes a setting that was never stored fail too.
    EXPECT_EQ(ReadServerTls(u"10.9.9.9,9555"_s), std::optional<bool>(true));
    // The one message is the refusal of the comma; accepting the corrected entry shows none.
    EXPECT_EQ(messages.Messages.size(), 1) << messages.All().toStdString();
}

TEST_F(ServerSelection, AddressPanelLooksNamesUpWithoutBlocking) {
    // The window is built directly and only shown, not run as a modal dialog, so the test itself
    // decides when events are processed and can see the state before a look-up has answered.
    TfrmRpcConf window({u"10.2.3.4,9200"_s, u"localhost,9200"_s, u"no-such-host.invalid,9200"_s, u",9200"_s});
    window.show();
    auto* combo = window.findChild<QComboBox*>(u"cboServer"_s);
    auto* address = window.findChild<QLabel*>(u"pnlAddress"_s);
    EXPECT_EQ(address->text(), u"10.2.3.4"_s);

    combo->setCurrentIndex(1);
    // The look-up answers through the event loop: until then the window says so.
    EXPECT_EQ(address->text(), u"Call in Progress"_s);
    // qWaitFor runs the event loop and returns as soon as the text matches; the 15 seconds are
    // only the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return address->text() == u"127.0.0.1"_s; }, 15000))
        << address->text().toStdString();

    combo->setCurrentIndex(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return address->text() != u"Call in Progress"_s; }, 15000));
    // Names under ".invalid" are reserved and never resolve, but resolvers report that
    // differently, so either failure text is accepted.
    EXPECT_TRUE(address->text() == u"Unknown!"_s || address->text() == u"Error in GetHostByName"_s)
        << address->text().toStdString();

    // The line ",9200" has nothing before the comma, so there is no name to look up and the answer
    // is there at once, without waiting.
    combo->setCurrentIndex(3);
    EXPECT_EQ(address->text(), u"No Name to Resolve!"_s);
}

TEST(TunnelPrompts, AskForTheSshUserAndTheMaskedPassword) {
    const struct {
        QString ObjectName;
        QString Title;
        bool Masked;
    } cases[] = {{u"frmSshUser"_s, u"Enter SSH username"_s, false},
                 {u"frmPlinkPassword"_s, u"Enter Plink Password"_s, true}};
    for (const auto& c : cases) {
        QString title;
        QLineEdit::EchoMode echo = QLineEdit::Normal;
        // Both prompts are of the same class, so the object name is what tells the driver which
        // one it has.
        auto driver = DriveNextModal<TfrmTunnelPrompt>(c.ObjectName, [&](TfrmTunnelPrompt* prompt) {
            title = prompt->windowTitle();
            auto* edit = prompt->findChild<QLineEdit*>(u"edtValue"_s);
            echo = edit->echoMode();
            edit->setText(u"typed value"_s);
            prompt->findChild<QPushButton*>(u"btnOk"_s)->click();
        });
        const QString answer = c.Masked ? AskTunnelPlinkPassword() : AskTunnelSshUser();
        EXPECT_TRUE(driver->Done());
        EXPECT_EQ(answer, u"typed value"_s);
        EXPECT_EQ(title, c.Title);
        // Comparing two truth values checks both directions: the password must be masked and the
        // user name must not be.
        EXPECT_EQ(echo == QLineEdit::Password, c.Masked) << c.ObjectName.toStdString();
    }
}
