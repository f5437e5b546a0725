#pragma once
// Sign-on parameters and outcome of one broker, and the user it signed on.
#include <QString>
#include <QStringList>

#include <functional>

class TTelvar;

enum class TLoginMode { lmAVCodes, lmAppHandle, lmLumex };

// Sign-on parameters and outcome. AccessCode and VerifyCode are secrets: never log them.
struct TZelvoLogin {
    QString AccessCode;
    QString VerifyCode;
    TLoginMode Mode = TLoginMode::lmAVCodes;
    QString Division; // division to select without asking
    bool PromptDivision = false;
    QString LogInHandle; // handle or token for a silent sign-on
    QString NTToken;
    QStringList DivList; // the divisions the server offered (the whole reply)
    std::function<void(TTelvar&)> OnFailedLogin;
    bool MultiDivision = false;
    QString DUZ;       // the user's internal number
    QString ErrorText; // why the sign-on failed
    bool IsProductionAccount = false;
    QString DomainName;
};

// The signed-on user, from "JVS GET USER INFO".
struct TZelvoUser {
    QString DUZ;
    QString Name;
    QString StandardName;
    QString Division;
    bool VerifyCodeChngd = false;
    QString Title;
    QString ServiceSection;
    QString Language;
    QString DTime;
    QString Vpid;
};
