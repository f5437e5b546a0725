/*
 * Lets widget tests run with nobody at the screen. Message boxes are answered from a script that
 * is installed as the message box handler, while real modal dialogs are found by a timer that
 * keeps firing inside the dialog's own event loop. Both must be set up before the code that opens
 * the window, and both end with their object's life. When something unexpected happens they add a
 * test failure and still answer or close the window, so the code under test can return. Settings
 * are redirected by path for the same kind of scope.
 */
#include "GuiHarness.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// QApplication keeps references to these, so they must live as long as it does and cannot be
// locals of EnsureGuiApplication.
int gArgc = 1;
char gArg0[] = "tavrel-gui-test";
char* gArgv[] = {gArg0, nullptr};

QString Describe(const TMessageBoxRequest& request) {
    return u"caption \""_s + request.Caption + u"\", text \""_s + request.Text + u"\", flags "_s +
           QString::number(request.Flags);
}

// Picks the answer for a box the script cannot handle: Cancel if offered, then No, then the first
// button. A Yes and No box gets No, a box with only OK gets OK, and a request without buttons gets
// Cancel.
TMessageButton SafeAnswer(const TMessageBoxRequest& request) {
    for (const TMessageButton b : {mbCancel, mbNo})
        if (request.Buttons.contains(b))
            return b;
    return request.Buttons.isEmpty() ? mbCancel : request.Buttons.front();
}

// Every GUI test executable gets its application before the first test runs.
class TGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override { EnsureGuiApplication(); }
};

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment object and deletes it.
[[maybe_unused]] const auto* gEnvironment = ::testing::AddGlobalTestEnvironment(new TGuiEnvironment);

} // namespace

QApplication* EnsureGuiApplication() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    // Must come before the constructor below, which loads the platform plugin. A platform already
    // named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Dates are shown in the workstation's short form: the tests pin a month/day/year one, so
    // what they expect does not depend on the machine's settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    static QApplication* app = new QApplication(gArgc, gArgv);
    return app;
}

bool ActivateAndWait(QWidget* window, int timeoutMs) {
    if (!window)
        return false;
    // A child widget may be passed as well; its top-level window is the one shown and activated.
    window = window->window();
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window, timeoutMs);
}

// The handler holds `this`, so the script has to stay where it was created. The previous handler
// is kept and put back by the destructor; nested scripts must therefore end in the reverse order
// of their creation.
TScriptedMessageBoxes::TScriptedMessageBoxes() {
    FPrevious = SetMessageBoxHandler([this](const TMessageBoxRequest& request) { return Answer(request); });
}

TScriptedMessageBoxes::~TScriptedMessageBoxes() {
    SetMessageBoxHandler(std::move(FPrevious));
    for (const TExpected& e : FExpected)
        ADD_FAILURE() << "expected message box never shown: caption \"" << e.Caption.toStdString() << "\"";
}

TScriptedMessageBoxes& TScriptedMessageBoxes::Expect(const QString& caption, TMessageButton answer,
                                                     const QString& textContains) {
    FExpected.push_back({caption, answer, textContains});
    return *this;
}

TScriptedMessageBoxes& TScriptedMessageBoxes::Always(const QString& caption, TMessageButton answer) {
    FAlways.push_back({caption, answer, {}});
    return *this;
}

// Only the front of the script is compared. With "A" and "B" expected, a box "B" that comes first
// is unexpected unless Always covers it, and "A" stays at the front. When the front matches, it
// wins over an Always entry with the same caption.
int TScriptedMessageBoxes::Answer(const TMessageBoxRequest& request) {
    FShown.append(request);
    TMessageButton answer = mbNone;
    if (!FExpected.empty() && FExpected.front().Caption == request.Caption) {
        // Copied because erasing the front entry would leave a reference to it invalid. The entry
        // is used up even when its text check fails, so one wrong text does not upset the boxes
        // that follow.
        const TExpected e = FExpected.front();
        FExpected.erase(FExpected.begin());
        if (!e.TextContains.isEmpty() && !request.Text.contains(e.TextContains))
            ADD_FAILURE() << "message box text lacks \"" << e.TextContains.toStdString()
                          << "\": " << Describe(request).toStdString();
        answer = e.Answer;
    } else {
        // The loop does not stop at a match, so of several Always entries with one caption the
        // last one added counts.
        for (const TExpected& e : FAlways)
            if (e.Caption == request.Caption)
                answer = e.Answer;
    }
    // mbNone stands for "nothing matched", so an entry whose own answer is mbNone is reported as
    // unexpected too.
    if (answer == mbNone) {
        ADD_FAILURE() << "unexpected message box: " << Describe(request).toStdString()
                      << (FExpected.empty()
                              ? std::string()
                              : ", expected caption \"" + FExpected.front().Caption.toStdString() + "\"");
        return SafeAnswer(request);
    }
    if (!request.Buttons.contains(answer)) {
        ADD_FAILURE() << "script answers " << int(answer)
                      << " but the box does not offer it: " << Describe(request).toStdString();
        return SafeAnswer(request);
    }
    return answer;
}

// Shared between the driver and its timer callbacks. The callbacks hold it weakly and lock it
// while they run, so it stays valid even if the action destroys the driver.
struct TModalDriver::TState {
    QByteArray ClassName;
    QString ObjectName;
    TAction Action;
    bool Done = false;
    QTimer* Poll = nullptr;
    QTimer* Deadline = nullptr;
};

TModalDriver::TModalDriver(const char* className, QString objectName, TAction action, int timeoutMs)
    : FState(std::make_shared<TState>()) {
    EnsureGuiApplication();
    FState->ClassName = className;
    FState->ObjectName = std::move(objectName);
    FState->Action = std::move(action);
    FState->Poll = new QTimer(qApp);
    FState->Deadline = new QTimer(qApp);
    FState->Deadline->setSingleShot(true);
    std::weak_ptr<TState> weak = FState;
    QObject::connect(FState->Poll, &QTimer::timeout, FState->Poll, [weak] {
        const auto state = weak.lock();
        if (!state || state->Done)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        // A subclass of the wanted class matches too. Any other modal window is left alone and
        // polling goes on, so several drivers can be armed at once for different windows.
        if (!modal || !modal->isVisible() || !modal->inherits(state->ClassName.constData()))
            return;
        if (!state->ObjectName.isEmpty() && modal->objectName() != state->ObjectName)
            return;
        // Set before the action runs, because the action may open another dialog whose event loop
        // would let this timer fire again. Done therefore becomes true when the action starts, not
        // when it has finished.
        state->Done = true;
        state->Poll->stop();
        state->Deadline->stop();
        state->Action(modal);
    });
    QObject::connect(FState->Deadline, &QTimer::timeout, FState->Deadline, [weak] {
        const auto state = weak.lock();
        if (!state || state->Done)
            return;
        // Done is set on a timeout as well; the failure added below is what tells the two outcomes
        // apart.
        state->Done = true;
        state->Poll->stop();
        QWidget* modal = QApplication::activeModalWidget();
        ADD_FAILURE() << "no modal dialog of class " << state->ClassName.constData()
                      << (state->ObjectName.isEmpty() ? std::string()
                                                      : " named " + state->ObjectName.toStdString())
                      << " appeared in time"
                      << (modal ? ", open instead: " +
                                      QString::fromLatin1(modal->metaObject()->className()).toStdString() +
                                      " \"" + modal->objectName().toStdString() + "\""
                                : std::string());
        // Closing the window lets the blocked call that opened it return, so the test can go on to
        // its end.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
    });
    FState->Poll->start(10);
    // The time counts from here, when the driver is armed, and not from when the code under test
    // gets going.
    FState->Deadline->start(timeoutMs);
}

// The destructor can run inside one of the timers' own callbacks, so the timers are deleted later.
// They still exist until the event loop gets to that, which is why stopping them afterwards is
// valid.
TModalDriver::~TModalDriver() {
    FState->Poll->deleteLater();
    FState->Deadline->deleteLater();
    FState->Poll->stop();
    FState->Deadline->stop();
}

bool TModalDriver::Done() const {
    return FState->Done;
}

TTempSettingsScope::TTempSettingsScope() {
    EnsureGuiApplication();
    // User and system scope get separate folders, so the same key can hold different values in
    // each. A path set here applies only to QSettings objects created afterwards, so the scope
    // must come before them.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope,
                               FDir.path() + (scope == QSettings::UserScope ? u"/user"_s : u"/system"_s));
}

TTempSettingsScope::~TTempSettingsScope() {
    // Later settings go to a folder that no longer exists rather than to the real ones.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, FDir.path() + u"/gone"_s);
}

// A failed ASSERT leaves only this function; the calling test carries on with the box still open.
void ClickMessageBoxButton(QWidget* box, TMessageButton button) {
    ASSERT_NE(box, nullptr);
    auto* target = box->findChild<QAbstractButton*>(MessageButtonName(button));
    ASSERT_NE(target, nullptr) << "message box has no button " << MessageButtonName(button).toStdString();
    QTest::mouseClick(target, Qt::LeftButton);
}
