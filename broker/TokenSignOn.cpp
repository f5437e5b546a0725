#include "broker/TokenSignOn.h"

#include "broker/QKBLumex.h"
#include "broker/Telvar.h"
#include "broker/wire/Scramble.h"

using namespace Qt::StringLiterals;

namespace {

// The binding text agreed with the server, kept only scrambled.
constexpr char kScrambledBindingText[] = "'21S|8CjJ\"8H2J2cj;JH\"JHK-";

} // namespace

QString AskTokenService(TTelvar& broker) {
    const TQKBLumexToken token;
    broker.SetLumexToken(token.LumexToken());
    broker.SetLumexSECID(token.LumexSECID());
    broker.SetLumexADUPN(token.LumexADUPN());
    broker.SetLumexLogonName(token.LumexLogonName());
    return token.LumexToken();
}

QString TokenBindingText() {
    const std::string plain = UnscrambleText(kScrambledBindingText);
    return QString::fromLatin1(plain.data(), static_cast<qsizetype>(plain.size()));
}

void BindTokenIdentity(TTelvar& broker) {
    if (broker.LumexSECID().isEmpty())
        return;
    try {
        broker.SetRemoteProcedure(u"JVS IAM BIND USER"_s);
        broker.Param().Clear();
        QStringList values{broker.LumexSECID(), TokenBindingText()};
        if (!broker.LumexADUPN().isEmpty())
            values.append(broker.LumexADUPN());
        for (int i = 0; i < values.size(); ++i) {
            TParamRecord& p = broker.Param()[i];
            p.PType = TParamType::literal;
            p.Value = values[i];
        }
        broker.Call();
    } catch (const std::exception&) {
        // A binding that fails leaves the sign-on as it is; the next token simply is not known.
    }
}
