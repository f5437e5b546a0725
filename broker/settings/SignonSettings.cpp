#include "broker/settings/SignonSettings.h"

#include "broker/settings/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace signon {

namespace {
const QString kSignonGroup = u"Signon"_s;
}

QString StoredSignonValue(const QString& name) {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    return settings->value(kSignonGroup + u"/"_s + name).toString();
}

bool HasStoredSignonValue(const QString& name) {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    return settings->contains(kSignonGroup + u"/"_s + name);
}

void StoreSignonValue(const QString& name, const QString& value) {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    if (!settings->isWritable())
        return;
    const QString key = kSignonGroup + u"/"_s + name;
    if (value.isNull())
        settings->remove(key);
    else
        settings->setValue(key, value);
}

TStoredSignonValues ReadStoredSignonValues() {
    const auto settings = OpenZelvoSettings(QSettings::UserScope);
    settings->beginGroup(kSignonGroup);
    auto read = [&settings](const QString& name) {
        if (!settings->contains(name)) {
            if (settings->isWritable())
                settings->setValue(name, QString());
            return QString();
        }
        return settings->value(name).toString();
    };
    TStoredSignonValues values;
    values.Position = read(kSignonPos);
    values.Size = read(kSignonSiz);
    values.BackColor = read(kIntroBackClr);
    values.TextFont = read(kIntroTextFont);
    values.TextColor = read(kIntroTextClr);
    values.TextStyle = read(kIntroTextStyle);
    settings->endGroup();
    return values;
}

} // namespace signon
