#include "server/store/WriterGate.h"

bool TWriterGate::Enter(std::chrono::milliseconds patience) {
    std::unique_lock lock(FMutex);
    const std::uint64_t ticket = FNextTicket++;
    if (FServing == ticket)
        return true;
    std::condition_variable turn;
    FWaiting[ticket] = &turn;
    const bool came = turn.wait_for(lock, patience, [&] { return FServing == ticket; });
    FWaiting.erase(ticket);
    if (came)
        return true;
    // The turn may still come: it is then passed on at once.
    FGaveUp.insert(ticket);
    return false;
}

void TWriterGate::Leave() {
    std::lock_guard lock(FMutex);
    ++FServing;
    while (FGaveUp.erase(FServing) > 0)
        ++FServing;
    // Notified under the lock: the waiter's signal lives on its stack only while it waits here.
    if (auto next = FWaiting.find(FServing); next != FWaiting.end())
        next->second->notify_one();
}
