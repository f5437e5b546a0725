#pragma once
// Whether a screen reader serves the user, and the one object windows ask to speak short texts.
// On this desktop the screen reader reads the controls through the accessibility bus (AT-SPI),
// where Qt publishes every widget with its accessible name; speech of the program's own
// explanations goes to the desktop's speech service (speech-dispatcher), loaded only when a
// screen reader is active and skipped when the service is not installed.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// The program the SCREADER switch names ("-SCREADER:orca", "/screader orca", letter case
// ignored), or empty when the command line has none.
QString ScreenReaderSwitchProgram(const QStringList& arguments);
// `program` (a file name or a full path, letter case ignored) is among the running programs,
// given as the full paths of their executables.
bool ProgramIsRunning(const QString& program, const QStringList& runningExecutables);
// The full paths of the executables of this user's running processes (from /proc).
QStringList RunningExecutables();

// The accessibility bus reports a screen reader (org.a11y.Status.ScreenReaderEnabled), an orca
// process runs, or the SCREADER switch names a running program.
bool ScreenReaderRunning();

// Worked out once per run: a screen reader was running when first asked. When it was not, a
// timer looks again every 30 seconds and, the first time it finds one, advises once to restart
// the program ("Accessibility Component Information").
bool ScreenReaderActive();

// The advice check the timer runs on each tick: true (and the advice shown) when a screen
// reader now runs; the timer then stops.
bool CheckScreenReaderStartedLater();
QString RestartAdviceText(const QString& programName);

// What speaks: the speech service when a screen reader is active, otherwise nothing.
class TKW508ScreenReader {
public:
    virtual ~TKW508ScreenReader() = default;
    virtual void Speak(const QString& text) = 0;
};

// Made on first use, for the whole run.
TKW508ScreenReader& ScreenReaderAccess();
void Speak(const QString& text);

// Test seams: the running check, and where spoken texts go (the speech service by default).
// Each returns the previous one; empty puts the default back. ResetScreenReaderState forgets the
// answer worked out once, the advice timer and the access object.
using TScreenReaderProbe = std::function<bool()>;
TScreenReaderProbe SetScreenReaderProbe(TScreenReaderProbe probe);
using TSpeechOutput = std::function<void(const QString& text)>;
TSpeechOutput SetSpeechOutput(TSpeechOutput output);
void ResetScreenReaderState();
// The advice timer runs (for tests).
bool ScreenReaderAdviceTimerRunning();
