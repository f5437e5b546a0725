#include "app/StartupHooks.h"

#include "app/RemoteCalls.h"
#include "app/TfrmTavrel.h"
#include "app/pages/HeaderPanel.h"
#include "base/MessageBox.h"
#include "foundation/remote/RemoteCall.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>

#include <cstdlib>

namespace {

// Goal "low-high" and the last INR decide the panel's colour: below the goal yellow,
// above it red, inside it the window colour.
void DefaultColourLastInrPanel(TfrmTavrel& window) {
    THeaderPanel* header = window.Header();
    const QString goal = header->cbxINRGoal->currentText();
    QString value = header->lblLastINR->text();
    value.remove(u'>').remove(u'<');
    bool okValue = false, okLow = false, okHigh = false;
    const double inr = value.trimmed().toDouble(&okValue);
    const double low = goal.section(u'-', 0, 0).toDouble(&okLow);
    const double high = goal.section(u'-', 1, 1).toDouble(&okHigh);
    QString style;
    if (okValue && okLow && okHigh) {
        if (inr < low)
            style = QStringLiteral("#pnlLastINR { background: #ffff80; }");
        else if (inr > high)
            style = QStringLiteral("#pnlLastINR { background: #ff8080; }");
    }
    header->pnlLastINR->setStyleSheet(style);
}

TStartupHooks Defaults() {
    TStartupHooks hooks;
    hooks.Arguments = [] { return QCoreApplication::arguments().mid(1); };
    hooks.Connect = [](const QString& context) { return ConnectFromCommandLine(context); };
    hooks.StartInactivityTimer = [](std::function<void()>, std::function<bool()>) {};
    hooks.SetInactivityInterval = [](int) {};
    hooks.InactivityTimedOut = [] { return false; };
    hooks.ScreenReaderActive = [] { return false; };
    hooks.Speak = [](const QString&) {};
    hooks.UserHasKey = [](const QString& key) {
        return app::CallLine(QStringLiteral("KDWU HASKEY"), {key}) == u"1";
    };
    hooks.ColourLastInrPanel = DefaultColourLastInrPanel;
    hooks.ShowCallLogViewer = [](QWidget*) {};
    hooks.ShowHelpContents = [](QWidget*) {
        QDir::setCurrent(QCoreApplication::applicationDirPath());
        ShowMessageBox(
            QStringLiteral("The help file \"Tavrel_help_file.chm\" is not available on this workstation."),
            QStringLiteral("Help"), kMbInformation);
    };
    hooks.EndProcess = [] { std::_Exit(1); };
    return hooks;
}

TStartupHooks& Storage() {
    static TStartupHooks hooks = Defaults();
    return hooks;
}

} // namespace

TStartupHooks& StartupHooks() {
    return Storage();
}

void ResetStartupHooks() {
    Storage() = Defaults();
}
