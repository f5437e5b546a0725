#include "server/store/WriterGate.h"

bool TWriterGate::Enter(std::chrono::milliseconds patience) {
    std::unique_lock lock(FMutex);
    const std::uint64_t ticket = FNextTicket++;
    const auto mine = [&] { return FServing == ticket && !FReservedHeld; };
    if (mine())
        return true;
    std::condition_variable turn;
    FWaiting[ticket] = &turn;
    const bool came = turn.wait_for(lock, patience, mine);
    FWaiting.erase(ticket);
    if (came)
        return true;
    // The turn may still come (or have come, behind a reserved one): it is then passed on at once.
    FGaveUp.insert(ticket);
    return false;
}

void TWriterGate::Leave() {
    std::lock_guard lock(FMutex);
    ++FServing;
    PassOn();
}

void TWriterGate::PassOn() {
    while (FGaveUp.erase(FServing) > 0)
        ++FServing;
    if (FReserved) {
        FReservedHeld = true;
        FReservedTurn.notify_all();
        return;
    }
    // Notified under the lock: the waiter's signal lives on its stack only while it waits here.
    if (auto next = FWaiting.find(FServing); next != FWaiting.end())
        next->second->notify_one();
}

void TWriterGate::Reserve() {
    std::lock_guard lock(FMutex);
    if (FReserved)
        return;
    FReserved = true;
    // Free (no ticket being served): the reservation's turn has come at once.
    while (FGaveUp.erase(FServing) > 0)
        ++FServing;
    if (FServing == FNextTicket)
        FReservedHeld = true;
}

bool TWriterGate::EnterReserved(std::chrono::milliseconds patience) {
    std::unique_lock lock(FMutex);
    if (!FReserved) {
        lock.unlock();
        Reserve();
        lock.lock();
    }
    if (FReservedTurn.wait_for(lock, patience, [this] { return FReservedHeld; }))
        return true;
    FReserved = false;
    return false;
}

// Also withdraws a reservation whose turn has not come.
void TWriterGate::LeaveReserved() {
    std::lock_guard lock(FMutex);
    FReserved = false;
    FReservedHeld = false;
    PassOn();
}
