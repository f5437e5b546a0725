#pragma once
// The seam between the windowless sign-on of the broker and the sign-on windows.
//
// The broker runs the whole sign-on sequence (SignOnUser in broker/SignOn.h) inside its
// connect. Wherever the sequence needs a window or the token service, it asks the prompts
// installed for it. Without any installed, the defaults below answer: the token service named
// in the machine settings is asked (no service configured: no token), no sign-on window (the
// sign-on then fails), no division window (the user's default division, when the server flags
// one, is taken), no verify-code change, the token identity bound, notices written to stderr.
//
// The sign-on windows implement this interface and install it, either for one broker
// (TTelvar::SetSignOnPrompts) or for every broker of the process (SetDefaultSignOnPrompts).
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class TTelvar;

class ISignOnPrompts {
public:
    virtual ~ISignOnPrompts() = default;

    // Asks the single-sign-on service for a token. Returns the token, or empty text for
    // "no token". An implementation that gets one also sets the broker's token values
    // (SetLumexToken, SetLumexSECID, SetLumexADUPN, SetLumexLogonName).
    virtual QString TryTokenSignOn(TTelvar& broker);

    // After a token sign-on: the "System Use Notification" window, shown modally.
    virtual void ShowSignOnNotice(TTelvar& broker);

    // The sign-on window path: the setup call for the window (PrepareSignOnWindow), then the
    // modal "Zelvo Sign-on" window. True when it closed with its success mark (the user is
    // signed on); false otherwise, with the reason in broker.LogIn().ErrorText where there
    // is one. The broker fetches the broker information and runs the division choice itself
    // after a true answer.
    virtual bool ShowSignOnWindow(TTelvar& broker);

    // The "Select Division" window. `entries` are the texts "(" station ") " name, sorted;
    // `preselected` is the index of the user's default division or -1. Returns the chosen
    // entry text, or nothing when the user cancelled.
    virtual std::optional<QString> ChooseDivision(TTelvar& broker, const QStringList& entries,
                                                  int preselected);

    // The "Change Zelvo Verify Code" window with the old code known; true when changed.
    virtual bool ChangeVerifyCode(TTelvar& broker, const QString& oldCode);

    // After a window sign-on that followed a token on a non-production account: binds the
    // token identity to the user.
    virtual void BindTokenIdentity(TTelvar& broker);

    // A message for the user (debug-mode instructions, a broker-information problem).
    virtual void ShowNotice(const QString& text);

    // "Enter SSH username" and "Enter Plink Password"; empty text when not answered.
    virtual QString AskSshUser();
    virtual QString AskPlinkPassword();
};

// Prompts used by every broker that has none of its own; nullptr restores the defaults.
void SetDefaultSignOnPrompts(std::shared_ptr<ISignOnPrompts> prompts);
std::shared_ptr<ISignOnPrompts> DefaultSignOnPrompts();
