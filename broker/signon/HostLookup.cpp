/*
 * Resolves a host name to an IPv4 address without blocking the caller. StartHostLookup creates a
 * ticket shared by the caller and a detached thread; the thread runs LookUp and passes the result
 * to Deliver, which queues the callback to the receiver's thread. One mutex guards the receiver
 * pointer, and a null pointer means cancelled. Cancelling does not stop a running lookup, it only
 * discards the answer.
 */
#include "HostLookup.h"

#include <QMetaObject>

#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace signon {
namespace {

THostLookupResult LookUp(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int status = getaddrinfo(name.c_str(), nullptr, &hints, &found);
    THostLookupResult result;
    if (status != 0) {
        // A name that does not exist is told apart from a lookup that could not be completed:
        // EAI_NONAME gives NotFound, EAI_AGAIN gives Failed. The two conditional codes are not
        // defined on every platform.
        const bool notFound = status == EAI_NONAME || status == EAI_FAIL
#ifdef EAI_NODATA
                              || status == EAI_NODATA
#endif
#ifdef EAI_ADDRFAMILY
                              || status == EAI_ADDRFAMILY
#endif
            ;
        result.Kind = notFound ? THostLookupResult::TKind::NotFound : THostLookupResult::TKind::Failed;
        return result;
    }
    // The result starts as NotFound, so a list without a usable IPv4 entry ends as NotFound.
    for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) {
            result.Kind = THostLookupResult::TKind::Found;
            result.Address = QString::fromLatin1(text);
            break;
        }
    }
    freeaddrinfo(found);
    return result;
}

class TTicket final : public THostLookupTicket {
public:
    TTicket(QObject* receiver, std::function<void(const THostLookupResult&)> done)
        : FReceiver(receiver), FDone(std::move(done)) {}

    void Cancel() override {
        const std::lock_guard guard(FMutex);
        FReceiver = nullptr;
    }

    // Runs on the look-up thread. Holding the mutex while posting means a receiver that
    // cancelled is never posted to; a posted call whose receiver is deleted afterwards is
    // dropped by Qt with the receiver's other pending events.
    void Deliver(const THostLookupResult& result, const std::shared_ptr<TTicket>& self) {
        const std::lock_guard guard(FMutex);
        if (FReceiver == nullptr)
            return;
        QMetaObject::invokeMethod(
            FReceiver,
            [self, result] {
                std::function<void(const THostLookupResult&)> done;
                {
                    // The receiver may cancel between posting and running, so the pointer is
                    // checked again here. The callback is copied under the lock and run after it,
                    // because a callback that calls Cancel would otherwise lock the same mutex
                    // twice.
                    const std::lock_guard inner(self->FMutex);
                    if (self->FReceiver == nullptr)
                        return;
                    done = self->FDone;
                }
                done(result);
            },
            Qt::QueuedConnection);
    }

private:
    std::mutex FMutex;
    QObject* FReceiver;
    std::function<void(const THostLookupResult&)> FDone;
};

} // namespace

std::shared_ptr<THostLookupTicket> StartHostLookup(const QString& name, QObject* receiver,
                                                   std::function<void(const THostLookupResult&)> done) {
    auto ticket = std::make_shared<TTicket>(receiver, std::move(done));
    std::thread([ticket, name = name.toStdString()] { ticket->Deliver(LookUp(name), ticket); }).detach();
    return ticket;
}

} // namespace signon
