#pragma once
// The sign-on windows as the broker's sign-on prompts.
#include "broker/SignOnPrompts.h"

class TTelvar;

class TSignOnWindows : public ISignOnPrompts {
public:
    void ShowSignOnNotice(TTelvar& broker) override;
    bool ShowSignOnWindow(TTelvar& broker) override;
    std::optional<QString> ChooseDivision(TTelvar& broker, const QStringList& entries,
                                          int preselected) override;
    bool ChangeVerifyCode(TTelvar& broker, const QString& oldCode) override;
    void ShowNotice(const QString& text) override;
    QString AskSshUser() override;
    QString AskPlinkPassword() override;
    // The token service and the identity binding are the defaults of ISignOnPrompts.
};

// Every broker of the process signs on through the windows (called before connecting).
void InstallSignOnWindows();
// One broker signs on through the windows.
void InstallSignOnWindows(TTelvar& broker);
