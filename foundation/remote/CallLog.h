#pragma once
// The log of the most recent remote calls, for the call log viewer. Each entry is a list of
// lines: the procedure name; "Ran at:...\r\nRun time:..."; "Context: ..." when the call ran
// outside the main context; " "; the "Params ---" rule; one line per parameter (kind, tab,
// value) with one line per list subscript (tab, "(", subscript, ")=", value); " "; the
// "Results ---" rule; the result lines. Signature and sign-on codes are shown masked.
#include <QString>
#include <QStringList>
#include <QTime>

#include <deque>
#include <optional>

class TParams;

inline constexpr int kDefaultCallLogLimit = 100;

class TCallLog {
public:
    int Count() const { return static_cast<int>(FEntries.size()); }
    int Limit() const { return FLimit; }
    // Values of 0 or below are ignored; the new limit applies at the next logged call.
    void SetLimit(int limit);
    // Removes the oldest entries until one more fits under the limit.
    void MakeRoom();
    void Append(QStringList entry) { FEntries.push_back(std::move(entry)); }
    // The entry at `index` (0 = oldest), or nullptr outside the log.
    const QStringList* Entry(int index) const;
    void Clear() { FEntries.clear(); }

private:
    std::deque<QStringList> FEntries;
    int FLimit = kDefaultCallLogLimit;
};

// The one log of the program.
TCallLog& CallLog();

int CallLogCount();
int CallLogLimit();
void SetCallLogLimit(int limit);
// Replaces the lines of `target` by the entry at `index` (0 = oldest); an index outside the
// log leaves the target as it was.
void LoadCallLogEntry(QStringList& target, int index);

// The parts of an entry, built from the broker's parameters.
// `context` is shown as its own line when the call ran outside the main context.
QStringList BuildCallLogHeader(const QString& procedure, const TParams& params,
                               const std::optional<QString>& context);
// Line 2 of an entry: when the call returned and how long it ran.
QString CallLogTimingLine(const QTime& returnedAt, long long elapsedMs);
// "hh:nn:ss.z a/p": two-digit hour of a 12-hour clock, milliseconds without leading zeros.
QString FormatRanAt(const QTime& time);
// "hh:nn:ss.z" of an elapsed time shown as a time of day.
QString FormatRunTime(long long elapsedMs);
// Adds the " " line, the "Results ---" rule and the result lines.
void AppendCallLogResults(QStringList& entry, const QStringList& results);

// Whether parameter `index` of `procedure` carries a code that must not be shown.
bool IsSecretParameter(const QString& procedure, int index);
inline constexpr char kMaskedValue[] = "********";

inline constexpr int kCallLogTimingLine = 1;
