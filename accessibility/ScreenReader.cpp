/*
 * Finds out whether a screen reader is running and sends the program's spoken texts to the speech
 * service or nowhere. Speak goes through ScreenReaderAccess, which picks its object from
 * ScreenReaderActive; that asks the probe once and keeps the answer in the shared State(). A
 * negative answer starts a timer that goes on probing to advise a restart, but it does not change
 * the stored answer. A probe set after the first question therefore counts for that answer only
 * once ResetScreenReaderState has been called.
 */
#include "accessibility/ScreenReader.h"

#include "accessibility/SpeechDispatcher.h"

#include "base/MessageBox.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <optional>

namespace {

constexpr int kAdviceIntervalMs = 30000;
// MB_TASKMODAL and MB_TOPMOST: the advice comes over whatever window is in front.
constexpr int kMbTaskModalTopmost = 0x2000 | 0x40000;

bool BusScreenReaderEnabled() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.a11y.Status") << QStringLiteral("ScreenReaderEnabled");
    // The call blocks for at most two seconds. A missing service, an error or a timeout makes the
    // reply invalid and counts as no screen reader.
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

bool DefaultProbe() {
    if (BusScreenReaderEnabled())
        return true;
    // The process list is read only when the bus gives no positive answer, and one reading serves
    // both checks below.
    const QStringList running = RunningExecutables();
    if (ProgramIsRunning(QStringLiteral("orca"), running))
        return true;
    const QString named = ScreenReaderSwitchProgram(QCoreApplication::arguments().mid(1));
    return !named.isEmpty() && ProgramIsRunning(named, running);
}

class TNullScreenReader : public TKW508ScreenReader {
public:
    void Speak(const QString&) override {}
};

class TMasterScreenReader : public TKW508ScreenReader {
public:
    void Speak(const QString& text) override;

private:
    std::unique_ptr<TSpeechDispatcher> FSpeech;
};

// An empty Active means the question has not been asked yet, which differs from a stored false.
// The QPointer clears itself when the application deletes the timer.
struct TState {
    TScreenReaderProbe Probe = DefaultProbe;
    TSpeechOutput Output;
    std::optional<bool> Active;
    QPointer<QTimer> AdviceTimer;
    std::unique_ptr<TKW508ScreenReader> Access;
};

TState& State() {
    static TState state;
    return state;
}

void TMasterScreenReader::Speak(const QString& text) {
    // The output is looked up at each call, so a replacement takes effect at once and the speech
    // service is not created for it.
    if (State().Output) {
        State().Output(text);
        return;
    }
    if (!FSpeech)
        FSpeech = std::make_unique<TSpeechDispatcher>();
    FSpeech->Say(text);
}

void StartAdviceTimer() {
    if (State().AdviceTimer || !QCoreApplication::instance())
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(kAdviceIntervalMs);
    QObject::connect(timer, &QTimer::timeout, timer, [] { CheckScreenReaderStartedLater(); });
    State().AdviceTimer = timer;
    timer->start();
}

} // namespace

QString ScreenReaderSwitchProgram(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        // Nine characters are the switch mark and the eight letters of the name. In
        // "-SCREADER:orca" the rest from index 9 is ":orca", which gives "orca"; in a single
        // argument "/screader orca" the space is trimmed instead.
        if (argument.size() < 9 || (argument[0] != u'-' && argument[0] != u'/'))
            continue;
        if (argument.mid(1, 8).compare(u"SCREADER", Qt::CaseInsensitive) != 0)
            continue;
        QString program = argument.mid(9);
        if (program.startsWith(u':'))
            program.remove(0, 1);
        return program.trimmed();
    }
    return {};
}

bool ProgramIsRunning(const QString& program, const QStringList& runningExecutables) {
    if (program.isEmpty())
        return false;
    // A slash in the wanted name asks for the whole path; otherwise the file name is enough.
    // "orca" matches "/usr/bin/orca", while "/opt/orca" does not.
    const bool byPath = program.contains(u'/');
    for (const QString& executable : runningExecutables) {
        const QString candidate = byPath ? QDir::cleanPath(executable) : QFileInfo(executable).fileName();
        const QString wanted = byPath ? QDir::cleanPath(program) : program;
        if (candidate.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QStringList RunningExecutables() {
    QStringList executables;
    const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : processes) {
        bool number = false;
        pid.toLongLong(&number);
        // Entries of /proc that are not numbers, such as "sys", are not processes.
        if (!number)
            continue;
        const QString target =
            QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
        if (!target.isEmpty()) {
            executables << target;
            continue;
        }
        // Another user's process hides its executable; its command name still tells (orca runs
        // as a Python script, whose name is the process's command name).
        QFile comm(QStringLiteral("/proc/") + pid + QStringLiteral("/comm"));
        // This adds a bare name to a list of paths, so such a process can be matched by name but
        // not by path. One that has ended by now is left out when its file cannot be opened.
        if (comm.open(QIODevice::ReadOnly))
            executables << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return executables;
}

bool ScreenReaderRunning() {
    return State().Probe();
}

bool ScreenReaderActive() {
    TState& state = State();
    if (!state.Active) {
        // The answer holds even if a screen reader starts or stops later, so the parts that ask
        // agree for the whole run.
        state.Active = ScreenReaderRunning();
        if (!*state.Active)
            StartAdviceTimer();
    }
    return *state.Active;
}

QString RestartAdviceText(const QString& programName) {
    return QStringLiteral("In an effort to more fully comply with Section 508 of the Rehabilitation\r\n"
                          "Act, the software development team has created a special Accessibility\r\n"
                          "Framework that directly communicates with screen reader applications.\r\n\r\n"
                          "The Accessibility Framework can only communicate with the screen\r\n"
                          "reader if the screen reader is running before you start this application.\r\n"
                          "Please restart %1 to take advantage of the enhanced\r\n"
                          "accessibility features offered by the Accessibility Framework.")
        .arg(programName);
}

bool CheckScreenReaderStartedLater() {
    if (!ScreenReaderRunning())
        return false;
    // The timer is stopped before the message appears, so that no further tick can bring up a
    // second one while it is open. deleteLater is needed because this can run inside the timer's
    // own timeout signal.
    if (State().AdviceTimer) {
        State().AdviceTimer->stop();
        State().AdviceTimer->deleteLater();
    }
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    ShowMessageBox(RestartAdviceText(program), QStringLiteral("Accessibility Component Information"),
                   kMbInformation | kMbTaskModalTopmost);
    return true;
}

TKW508ScreenReader& ScreenReaderAccess() {
    TState& state = State();
    // The first call can be slow, since it may run the probe. The object chosen then stays,
    // whatever the timer finds later.
    if (!state.Access) {
        if (ScreenReaderActive())
            state.Access = std::make_unique<TMasterScreenReader>();
        else
            state.Access = std::make_unique<TNullScreenReader>();
    }
    return *state.Access;
}

void Speak(const QString& text) {
    ScreenReaderAccess().Speak(text);
}

TScreenReaderProbe SetScreenReaderProbe(TScreenReaderProbe probe) {
    TScreenReaderProbe previous = State().Probe;
    // Calling an empty std::function would throw, so an empty probe is replaced by the default
    // one.
    State().Probe = probe ? std::move(probe) : TScreenReaderProbe(DefaultProbe);
    return previous;
}

TSpeechOutput SetSpeechOutput(TSpeechOutput output) {
    TSpeechOutput previous = State().Output;
    // Just the speaking object consults this output; when no screen reader was found, texts are
    // dropped before they reach it.
    State().Output = std::move(output);
    return previous;
}

void ResetScreenReaderState() {
    TState& state = State();
    state.Active.reset();
    if (state.AdviceTimer)
        delete state.AdviceTimer.data();
    // Dropping the object also ends its speech connection object. The probe and the output are
    // kept, so they still apply when the question is asked again.
    state.Access.reset();
}

bool ScreenReaderAdviceTimerRunning() {
    return State().AdviceTimer && State().AdviceTimer->isActive();
}
