#include "server/store/WriterGate.h"

bool TWriterGate::Enter(std::chrono::milliseconds patience) {
    std::unique_lock lock(FMutex);
    const std::uint64_t ticket = FNextTicket++;
    if (FTurn.wait_for(lock, patience, [&] { return FServing == ticket; }))
        return true;
    // The turn may still come: it is then passed on at once.
    FGaveUp.insert(ticket);
    return false;
}

void TWriterGate::Leave() {
    {
        std::lock_guard lock(FMutex);
        ++FServing;
        while (FGaveUp.erase(FServing) > 0)
            ++FServing;
    }
    FTurn.notify_all();
}
