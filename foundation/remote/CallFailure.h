#pragma once
// What a user is told when a call fails: the server's own sentence when the server refused the
// call (not the broker's "Error encountered. Function was: …" frame around it), the failure's
// whole text otherwise, in a plain error box whose caption names what could not be done.
#include <QString>

#include <exception>
#include <utility>

// The sentence of a failure a user can act on.
QString FailureSentence(const std::exception& error);

// Shows the failure's sentence in an error box with the caption.
void ShowCallFailure(const std::exception& error, const QString& caption);

// Runs `action`; a failure it throws is shown with the caption instead of travelling on into the
// event loop. True when the action ran to its end.
template <typename TAction> bool RunShowingFailure(const QString& caption, TAction&& action) {
    try {
        std::forward<TAction>(action)();
        return true;
    } catch (const std::exception& error) {
        ShowCallFailure(error, caption);
        return false;
    }
}
