#pragma once
// What the co-signer dialog is asked and what it answers: the person who co-signs a note or
// under whom the lab orders are placed. The dialog only reports the choice; its caller acts on it.
#include <QString>

#include <functional>

namespace notes {

enum class TCosignMode { None = 0, NoteCosigner = 1, OrderingProvider = 2 };

struct TCosignRequest {
    TCosignMode Mode = TCosignMode::None;
    // The person offered first (the user's default co-signer); empty when there is none.
    QString DefaultId;
    QString DefaultName;
};

struct TCosignChoice {
    bool Chosen = false; // false: the dialog was cancelled
    QString PersonId;    // the chosen person's identifier; empty when cancelled
};

using TCosignChooser = std::function<TCosignChoice(const TCosignRequest&)>;

} // namespace notes
