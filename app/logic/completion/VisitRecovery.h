#pragma once
// What was typed for a visit that could not be saved, kept on this computer until the next start
// for the same patient offers it back: the typed values by control name, and the letter text
// approved for the visit.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace completion {

// Control name and its value as text, in the order the window holds the controls.
using TTypedValues = QList<QPair<QString, QString>>;

struct TVisitRecovery {
    QString PatientId;
    QString PatientName;
    QString SavedAt; // when it was kept, as the user is told
    TTypedValues Values;
    QStringList PatientInstructions;
};

// The values of `now` that differ from `before` (or that `before` lacks), in the order of `now`.
TTypedValues ChangedValues(const TTypedValues& before, const TTypedValues& now);

// The file's text, and back; nothing for a text that is not one (damaged or of another kind).
QByteArray RecoveryText(const TVisitRecovery& recovery);
std::optional<TVisitRecovery> ParseRecovery(const QByteArray& text);

// The file of a patient in `folder`. The identifier comes from outside, so it is written in hex:
// no identifier can name another folder or file.
QString RecoveryFilePath(const QString& folder, const QString& patientId);
// The folder in the user's data location.
QString RecoveryFolder();

// Writes the file atomically (a half-written file never replaces a whole one), readable and
// writable by the user alone, in a folder only the user can enter. False with `error` set when
// it could not be written.
bool WriteRecoveryFile(const QString& path, const TVisitRecovery& recovery, QString* error = nullptr);
// The kept visit of the file, when there is one and it belongs to `patientId`.
std::optional<TVisitRecovery> ReadRecoveryFile(const QString& path, const QString& patientId);

} // namespace completion
