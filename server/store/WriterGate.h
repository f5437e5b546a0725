#pragma once
// One writer at a time in front of the database. Writers queue here in the order they came, so
// none of them ever meets SQLite's own write lock held by another connection of this server (and
// its busy wait, which neither keeps order nor bounds the wait), and a save under load waits its
// turn instead of failing with "database is locked".
//
// One turn can be reserved ahead of the queue (the log's checkpoint, which must come before the
// writers waiting meanwhile make the log any longer): the writer holding the turn finishes, then
// the reservation's holder writes, then the queue goes on in its order.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>

class TWriterGate {
public:
    // Waits for the turn of this writer; false when it did not come within `patience` (the writer
    // is then out of the queue and must not write).
    bool Enter(std::chrono::milliseconds patience);
    void Leave();

    // Reserves the next turn ahead of every waiting writer, without waiting (a writer holding the
    // turn may call it). Claimed with EnterReserved.
    void Reserve();
    // Reserves the next turn (unless reserved already) and waits for it; false when it did not
    // come within `patience` (the reservation is then withdrawn).
    bool EnterReserved(std::chrono::milliseconds patience);
    // Ends the reserved turn, or withdraws a reservation whose turn has not come.
    void LeaveReserved();

private:
    // Hands a free turn on: to the reservation, else to the writer whose ticket is being served.
    void PassOn();

    std::mutex FMutex;
    // Each waiting writer waits on a signal of its own, and a writer leaving wakes only the next
    // one: with every waiter on one signal, each turn would wake the whole queue, and on a busy
    // machine the writer whose turn it is waits for a core behind the others.
    std::map<std::uint64_t, std::condition_variable*> FWaiting;
    std::uint64_t FNextTicket = 0;
    std::uint64_t FServing = 0;
    std::set<std::uint64_t> FGaveUp; // tickets of writers that stopped waiting
    bool FReserved = false;          // a turn is reserved ahead of the queue
    bool FReservedHeld = false;      // and it has come (its holder may write)
    std::condition_variable FReservedTurn;
};
