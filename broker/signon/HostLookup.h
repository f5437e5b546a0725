#pragma once
// A name look-up for the "Connect To" address panel, on a thread of its own that nothing waits
// for. Qt's look-up threads are waited for when the program ends and crash there when a slow
// name server is still being asked, so the panel does not use them.
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace signon {

struct THostLookupResult {
    enum class TKind { Found, NotFound, Failed };
    TKind Kind = TKind::NotFound;
    QString Address; // the first IPv4 address, when found
};

// Cancelling is final: once Cancel returns, the answer is never delivered.
class THostLookupTicket {
public:
    virtual ~THostLookupTicket() = default;
    virtual void Cancel() = 0;
};

// Looks `name` up and calls `done` on the receiver's thread, unless the ticket was cancelled
// first. The receiver must cancel the ticket before it is destroyed.
std::shared_ptr<THostLookupTicket> StartHostLookup(const QString& name, QObject* receiver,
                                                   std::function<void(const THostLookupResult&)> done);

} // namespace signon
