/*
 * Gathers the machine's token service settings in one pass and fills the gaps with defaults. The
 * address comes from the service key if it has a value there, otherwise it is built from the
 * service host. The wait is stored in seconds and handed on in milliseconds.
 */
#include "broker/settings/TokenServiceSettings.h"

#include "broker/settings/SettingsStore.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kServiceKey = u"Common/IAM"_s;
const QString kWorkstationKey = u"Common/IAM/Workstation"_s;
// Agreed with the token service: names the broker client in the applies-to address.
const QString kDefaultClientPath = u"ZelvoBrokerClient"_s;

} // namespace

QString DefaultTokenServiceAddress(const QString& host) {
    if (host.trimmed().isEmpty())
        return {};
    return u"https://"_s + host.trimmed() + u':' + QString::number(kTokenServicePort) +
           u"/STS/RequestSecurityToken"_s;
}

int TokenWaitMsFromText(const QString& seconds) {
    bool ok = false;
    const double value = seconds.trimmed().toDouble(&ok);
    // The text "inf" parses as a number, so the finite check is needed before rounding. Examples:
    // "2.5" gives 2500, "0.05" is raised to 100 and "90" is cut to 60000.
    if (!ok || !std::isfinite(value))
        return kDefaultTokenWaitMs;
    return static_cast<int>(std::lround(std::clamp(value, 0.1, 60.0) * 1000));
}

TTokenServiceSettings ReadTokenServiceSettings() {
    QSettings settings = NativeZelvoSettings(QSettings::SystemScope);
    TTokenServiceSettings s;
    settings.beginGroup(kServiceKey);
    const QStringList values = settings.childKeys();
    if (!values.isEmpty())
        s.Address = settings.value(values.first()).toString().trimmed();
    // Groups nest, so this one must be closed first; otherwise the next would be sought beneath
    // "Common/IAM".
    settings.endGroup();

    settings.beginGroup(kWorkstationKey);
    if (s.Address.isEmpty())
        s.Address = DefaultTokenServiceAddress(settings.value(u"ServiceHost"_s).toString());
    s.ClientPath = settings.value(u"ClientPath"_s).toString().trimmed();
    if (s.ClientPath.isEmpty())
        s.ClientPath = kDefaultClientPath;
    s.ClientCertificate = settings.value(u"ClientCertificate"_s).toString().trimmed();
    s.ClientKey = settings.value(u"ClientKey"_s).toString().trimmed();
    s.ServiceCA = settings.value(u"ServiceCA"_s).toString().trimmed();
    const QString wait = settings.value(u"WaitSeconds"_s).toString();
    s.WaitMs = wait.trimmed().isEmpty() ? kDefaultTokenWaitMs : TokenWaitMsFromText(wait);
    settings.endGroup();
    return s;
}
