/*
 * Saves a visit's typed values as a JSON file for one patient and reads them back. ChangedValues
 * picks out the fields that differ from an earlier state. WriteRecoveryFile stores what
 * RecoveryText builds, and ReadRecoveryFile passes the file through ParseRecovery, so those two
 * must agree on keys and value shapes. The patient's id is kept inside the file and is also what
 * RecoveryFilePath builds the name from.
 */
#include "app/logic/completion/VisitRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

namespace completion {

namespace {

// ParseRecovery refuses a text whose kind or format differs from these, so changing either makes
// files already saved unreadable.
constexpr char16_t kKind[] = u"tavrel-visit-recovery";
constexpr int kFormat = 1;
constexpr QFileDevice::Permissions kUserOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

// The result keeps the order of `now` and includes names that `before` lacks; names found only in
// `before` are left out. If `before` repeats a name, its last value counts.
TTypedValues ChangedValues(const TTypedValues& before, const TTypedValues& now) {
    QHash<QString, QString> old;
    for (const auto& [name, value] : before)
        old.insert(name, value);
    TTypedValues changed;
    for (const auto& entry : now) {
        const auto it = old.constFind(entry.first);
        if (it == old.cend() || *it != entry.second)
            changed << entry;
    }
    return changed;
}

QByteArray RecoveryText(const TVisitRecovery& recovery) {
    QJsonArray values;
    // An array of pairs keeps the order of the values and any repeated name, which a JSON object
    // would not.
    for (const auto& [name, value] : recovery.Values)
        values.append(QJsonArray{name, value});
    QJsonObject root;
    root[QStringLiteral("kind")] = QString::fromUtf16(kKind);
    root[QStringLiteral("format")] = kFormat;
    root[QStringLiteral("patient")] = recovery.PatientId;
    root[QStringLiteral("name")] = recovery.PatientName;
    root[QStringLiteral("savedAt")] = recovery.SavedAt;
    root[QStringLiteral("values")] = values;
    root[QStringLiteral("instructions")] = QJsonArray::fromStringList(recovery.PatientInstructions);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<TVisitRecovery> ParseRecovery(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("kind")).toString() != QString::fromUtf16(kKind) ||
        root.value(QStringLiteral("format")).toInt() != kFormat)
        return std::nullopt;
    TVisitRecovery recovery;
    recovery.PatientId = root.value(QStringLiteral("patient")).toString();
    recovery.PatientName = root.value(QStringLiteral("name")).toString();
    recovery.SavedAt = root.value(QStringLiteral("savedAt")).toString();
    for (const QJsonValue& value : root.value(QStringLiteral("values")).toArray()) {
        const QJsonArray pair = value.toArray();
        // One malformed pair rejects the whole text, so a visit is never restored with some of its
        // values silently missing.
        if (pair.size() != 2 || !pair[0].isString() || !pair[1].isString())
            return std::nullopt;
        recovery.Values << qMakePair(pair[0].toString(), pair[1].toString());
    }
    for (const QJsonValue& line : root.value(QStringLiteral("instructions")).toArray())
        recovery.PatientInstructions << line.toString();
    if (recovery.PatientId.isEmpty())
        return std::nullopt;
    return recovery;
}

QString RecoveryFilePath(const QString& folder, const QString& patientId) {
    // Hex digits keep characters such as a slash out of the file name and give different ids
    // different names: "12" becomes "visit-3132.json".
    return folder + u'/' + QStringLiteral("visit-") + QString::fromLatin1(patientId.toUtf8().toHex()) +
           QStringLiteral(".json");
}

QString RecoveryFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Zelvo/Tavrel/recovery");
}

bool WriteRecoveryFile(const QString& path, const TVisitRecovery& recovery, QString* error) {
    const QString folder = QFileInfo(path).absolutePath();
    // The rights are set on every write, so a folder that already existed is narrowed as well. On
    // a folder, the execute right is what lets the owner reach the files in it.
    if (!QDir().mkpath(folder) ||
        !QFile::setPermissions(folder,
                               QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner)) {
        if (error)
            *error = QStringLiteral("The folder %1 cannot be made.").arg(folder);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier recovery file as it was.
    QSaveFile file(path);
    // The file is made readable by the user alone before anything is written into it.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kUserOnly) ||
        file.write(RecoveryText(recovery)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

std::optional<TVisitRecovery> ReadRecoveryFile(const QString& path, const QString& patientId) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<TVisitRecovery> recovery = ParseRecovery(file.readAll());
    // The id inside the file must match too, so a file copied or renamed to another patient's path
    // is not restored. Every failure gives the same empty result, without a reason.
    if (!recovery || recovery->PatientId != patientId)
        return std::nullopt;
    return recovery;
}

} // namespace completion
