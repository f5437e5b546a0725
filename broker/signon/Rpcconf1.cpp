/*
 * Runs the choice of a server, with a window only when there is something to choose.
 * ChooseServerAndPort uses a single known line at once and opens TfrmRpcConf for several. There a
 * selection goes through ChooseLine, which fills the port and SSH user labels and has ShowAddress
 * resolve the name. Those two labels are also the window's state, since ChosenPort and
 * ChosenSshUser read them back, so ChooseLine must have run for the current line before OK.
 * AddServer opens TfrmAddServer, stores the new entry and selects its line.
 */
#include "Rpcconf1.h"

#include "ServerList.h"
#include "base/MessageBox.h"
#include "broker/settings/TlsSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace signon;

TfrmAddServer::TfrmAddServer(QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmAddServer"_s);
    setWindowTitle(u"Add Server"_s);
    setWindowFlag(Qt::WindowStaysOnTopHint);
    FAddress = new QLineEdit(this);
    FAddress->setObjectName(u"edtAddress"_s);
    FAddress->setToolTip(u"Enter Server Address, either as Server Name or IP Address"_s);
    FAddress->setAccessibleName(u"Address"_s);
    FPort = new QLineEdit(this);
    FPort->setObjectName(u"edtPort"_s);
    FPort->setToolTip(u"Enter the Port Number to use for this server"_s);
    FPort->setAccessibleName(u"Port Number"_s);
    FSshUser = new QLineEdit(this);
    FSshUser->setObjectName(u"edtSSHUsername"_s);
    FSshUser->setAccessibleName(u"SSH Username"_s);

    auto* grid = new QGridLayout;
    auto addRow = [this, grid](int row, const QString& caption, const QString& name, QLineEdit* edit) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(name);
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    };
    addRow(0, u"Address:"_s, u"lblAddress"_s, FAddress);
    addRow(1, u"Port Number:"_s, u"lblPort"_s, FPort);
    addRow(2, u"SSH Username:"_s, u"lblSSHUsername"_s, FSshUser);
    auto* hint = new QLabel(u"(xxxzelvo)"_s, this);
    hint->setObjectName(u"lblSSHHint"_s);
    grid->addWidget(hint, 2, 2);
    FTls = new QCheckBox(u"Connect with &TLS"_s, this);
    FTls->setObjectName(u"chkTLS"_s);
    grid->addWidget(FTls, 3, 1);

    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"btnOk"_s);
    ok->setDefault(true);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // This accept is the class's own override, so OK passes the input check before the window can
    // close.
    connect(ok, &QPushButton::clicked, this, &TfrmAddServer::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QString TfrmAddServer::Address() const {
    return FAddress->text().trimmed();
}

QString TfrmAddServer::Port() const {
    return FPort->text().trimmed();
}

QString TfrmAddServer::SshUser() const {
    return FSshUser->text().trimmed();
}

bool TfrmAddServer::UseTls() const {
    return FTls->isChecked();
}

// Closes the window only when the input can be stored as one entry; otherwise it shows a message
// and stays open with the typed text intact.
void TfrmAddServer::accept() {
    // The entry is stored as "address,port": a separator inside a value would make another
    // entry (or another settings key) out of it.
    static const QString forbidden = u",=/\\"_s;
    auto bad = [](const QString& text) {
        return std::any_of(text.begin(), text.end(),
                           [](QChar c) { return forbidden.contains(c) || c.isSpace(); });
    };
    // The getters trim, so " host " passes as "host", while "my host" or "host,1" is refused
    // because the blank or comma is inside the value.
    if (Address().isEmpty() || bad(Address()) || bad(Port()) || bad(SshUser())) {
        ShowMessageBox(u"Enter the server's name or IP address and its port number, without commas, "
                       u"slashes, \"=\" or blanks."_s,
                       windowTitle(), kMbWarning);
        FAddress->setFocus();
        return;
    }
    QDialog::accept();
}

// Expects the lines in the form ParseServerLine reads. The window starts with the first line
// selected and its address already being looked up.
TfrmRpcConf::TfrmRpcConf(const QStringList& lines, QWidget* parent) : QDialog(parent) {
    setObjectName(u"frmRpcConf"_s);
    setWindowTitle(u"Connect To"_s);
    // The customise hint drops the default title bar buttons, so the window shows a title but no
    // close button; Cancel or Escape leaves it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);

    FServers = new QComboBox(this);
    FServers->setObjectName(u"cboServer"_s);
    FServers->setEditable(false);
    FServers->setMaxVisibleItems(6);
    FServers->setToolTip(u"Choose a Server Name"_s);
    FServers->setAccessibleName(u"Server"_s);
    FServers->setMinimumWidth(260);

    // Makes a sunken, read-only field. Its text can be selected with the mouse, so a resolved
    // address can be copied.
    auto panel = [this](const QString& name) {
        auto* label = new QLabel(this);
        label->setObjectName(name);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setMinimumWidth(160);
        return label;
    };
    FAddress = panel(u"pnlAddress"_s);
    FPort = panel(u"pnlPort"_s);
    FSshUser = panel(u"pnlSSHUsername"_s);
    auto* form = new QFormLayout;
    form->addRow(FServers);
    form->addRow(u"Address:"_s, FAddress);
    form->addRow(u"Port:"_s, FPort);
    form->addRow(u"SSHUsername:"_s, FSshUser);

    FOk = new QPushButton(u"&OK"_s, this);
    FOk->setObjectName(u"btnOk"_s);
    FOk->setDefault(true);
    auto* cancel = new QPushButton(u"&Cancel"_s, this);
    cancel->setObjectName(u"btnCancel"_s);
    auto* help = new QPushButton(u"&Help"_s, this);
    help->setObjectName(u"btnHelp"_s);
    auto* add = new QPushButton(u"&New"_s, this);
    add->setObjectName(u"btnNew"_s);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(FOk);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addWidget(add);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The lines go in before the signals are connected, so filling the list does not call
    // ChooseLine yet.
    FServers->addItems(lines);
    // Picking the current line again emits only this signal, which lets the user repeat a look-up.
    // Picking another line emits both signals and runs ChooseLine twice; that does no harm,
    // because ShowAddress cancels the look-up before it.
    connect(FServers, &QComboBox::activated, this, &TfrmRpcConf::ChooseLine);
    connect(FServers, &QComboBox::currentIndexChanged, this, &TfrmRpcConf::ChooseLine);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &TfrmRpcConf::AddServer);
    connect(help, &QPushButton::clicked, this, [this] {
        ShowMessageBox(u"Choose the server to connect to from the list, or add one with New."_s,
                       windowTitle(), kMbInformation);
    });
    if (!lines.isEmpty()) {
        FServers->setCurrentIndex(0);
        ChooseLine(0);
    }
    setFixedSize(sizeHint());
    // No matching End is needed here: FHelp's destructor restores the earlier help file when the
    // window is destroyed.
    FHelp.Begin();
}

// The look-up's callback holds a pointer to this window, so it has to be cancelled before the
// window goes.
TfrmRpcConf::~TfrmRpcConf() {
    StopLookup();
}

void TfrmRpcConf::ChooseLine(int index) {
    // The combo box reports -1 when no line is selected.
    if (index < 0)
        return;
    const ServerChoice choice = ParseServerLine(FServers->itemText(index));
    FPort->setText(choice.Port);
    FSshUser->setText(choice.SshUser);
    FOk->setEnabled(true);
    ShowAddress(choice.Server);
}

void TfrmRpcConf::StopLookup() {
    if (FLookup) {
        // Cancel comes before letting go of the ticket, because it is the cancelling that
        // guarantees no late answer.
        FLookup->Cancel();
        FLookup.reset();
    }
}

void TfrmRpcConf::ShowAddress(const QString& server) {
    // An answer for the line chosen before must not overwrite the address of the new one, so the
    // old look-up ends even when the new name needs none.
    StopLookup();
    // This test has to precede the next one, since IsLiteralAddress returns true for an empty
    // name.
    if (server.isEmpty()) {
        FAddress->setText(u"No Name to Resolve!"_s);
        return;
    }
    if (IsLiteralAddress(server)) {
        FAddress->setText(server);
        return;
    }
    // The look-up runs off the user-interface thread; the window keeps serving the user.
    FAddress->setText(u"Call in Progress"_s);
    FLookup = signon::StartHostLookup(server, this, [this](const signon::THostLookupResult& result) {
        // The look-up has answered, so its ticket is dropped and a later StopLookup finds nothing
        // to cancel.
        FLookup.reset();
        switch (result.Kind) {
        case signon::THostLookupResult::TKind::Found:
            FAddress->setText(result.Address);
            break;
        case signon::THostLookupResult::TKind::NotFound:
            FAddress->setText(u"Unknown!"_s);
            break;
        case signon::THostLookupResult::TKind::Failed:
            FAddress->setText(u"Error in GetHostByName"_s);
            break;
        }
    });
}

// Cancelling the inner window changes neither the settings nor the list. After OK, the address
// "host" and port "9200" give the entry "host,9200", the name under which both the server and its
// TLS choice are stored.
void TfrmRpcConf::AddServer() {
    TfrmAddServer add(this);
    if (add.exec() != QDialog::Accepted)
        return;
    const QString entry = add.Address() + u","_s + add.Port();
    WriteUserServerEntry(entry, add.SshUser());
    // Only a yes is written: an unticked box leaves the machine's default for every server.
    if (add.UseTls())
        WriteUserServerTls(entry, true);
    // The line carries the SSH user too, so that OK hands on what was just typed.
    const QString line = add.SshUser().isEmpty() ? entry : entry + u"="_s + add.SshUser();
    FServers->addItem(line);
    FServers->setCurrentIndex(FServers->count() - 1);
    // Leaves the labels showing the new line, which OK then returns.
    ChooseLine(FServers->count() - 1);
}

QString TfrmRpcConf::ChosenServer() const {
    // The name is parsed from the line because the address label may hold a resolved address or a
    // message such as "Unknown!".
    return ParseServerLine(FServers->currentText()).Server;
}

QString TfrmRpcConf::ChosenPort() const {
    return FPort->text();
}

QString TfrmRpcConf::ChosenSshUser() const {
    return FSshUser->text();
}

namespace signon {

QStringList KnownServerLines() {
    const TStoredServers stored = ReadStoredServers();
    QStringList lines = MergeServerLines(ServerLines(stored.Machine), ServerLines(stored.User));
    // The default is offered, never stored: the user's settings hold only the servers the user
    // added, so a machine-wide list given later is not shadowed by an entry nobody chose.
    if (lines.isEmpty())
        lines.append(u"BROKERSERVER,9200"_s);
    return lines;
}

int ChooseServerAndPort(QString& server, QString& port, QString& sshUser) {
    const QStringList lines = KnownServerLines();
    // The list has at least one line, as KnownServerLines supplies a default, so first() is valid
    // here.
    if (lines.size() == 1) {
        const ServerChoice choice = ParseServerLine(lines.first());
        server = choice.Server;
        port = choice.Port;
        sshUser = choice.SshUser;
        return kOutcomeOk;
    }
    TfrmRpcConf window(lines);
    // The outputs are assigned only after this test, so a cancel leaves the caller's values as
    // they were.
    if (window.exec() != QDialog::Accepted)
        return kOutcomeCancel;
    server = window.ChosenServer();
    port = window.ChosenPort();
    sshUser = window.ChosenSshUser();
    return kOutcomeOk;
}

// For callers that have no use for the SSH user; the value found is dropped.
int ChooseServerAndPort(QString& server, QString& port) {
    QString sshUser;
    return ChooseServerAndPort(server, port, sshUser);
}

} // namespace signon

bool ChooseServer(QString& server, QString& port, QString& sshUser) {
    return signon::ChooseServerAndPort(server, port, sshUser) == signon::kOutcomeOk;
}
