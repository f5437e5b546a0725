/*
 * Answers the sign-on's questions for a program without windows: the token service is asked, the
 * flagged default division taken, the token identity bound, notices go to stderr, and the other
 * questions get false or empty text. The process-wide prompts are kept here too, behind a mutex.
 */
#include "broker/SignOnPrompts.h"

#include "broker/Telvar.h"
#include "broker/TokenSignOn.h"

#include <cstdio>
#include <mutex>

namespace {

std::mutex gPromptsLock;
std::shared_ptr<ISignOnPrompts> gDefaultPrompts;

} // namespace

QString ISignOnPrompts::TryTokenSignOn(TTelvar& broker) {
    return AskTokenService(broker);
}

void ISignOnPrompts::ShowSignOnNotice(TTelvar& /*broker*/) {}

bool ISignOnPrompts::ShowSignOnWindow(TTelvar& /*broker*/) {
    return false;
}

std::optional<QString> ISignOnPrompts::ChooseDivision(TTelvar& /*broker*/, const QStringList& entries,
                                                      int preselected) {
    // Without a window nobody can choose: the user's default division is taken when the
    // server flags one.
    if (preselected >= 0 && preselected < entries.size()) {
        return entries[preselected];
    }
    return std::nullopt;
}

bool ISignOnPrompts::ChangeVerifyCode(TTelvar& /*broker*/, const QString& /*oldCode*/) {
    return false;
}

// The leading :: calls the free function; without it the method would call itself.
void ISignOnPrompts::BindTokenIdentity(TTelvar& broker) {
    ::BindTokenIdentity(broker);
}

void ISignOnPrompts::ShowNotice(const QString& text) {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

QString ISignOnPrompts::AskSshUser() {
    return {};
}

QString ISignOnPrompts::AskPlinkPassword() {
    return {};
}

void SetDefaultSignOnPrompts(std::shared_ptr<ISignOnPrompts> prompts) {
    const std::lock_guard<std::mutex> hold(gPromptsLock);
    gDefaultPrompts = std::move(prompts);
}

std::shared_ptr<ISignOnPrompts> DefaultSignOnPrompts() {
    // The pointer is copied under the lock, and the caller's copy keeps the prompts alive if
    // another thread replaces them.
    const std::lock_guard<std::mutex> hold(gPromptsLock);
    return gDefaultPrompts;
}
