/*
 * Turns numeric socket and broker error codes into display texts through one constant map that
 * both public functions share. The map is built on the first use that reaches it and lives until
 * the program ends. A lookup handles 0 before the map is touched and falls back to the number
 * itself, so every int gives a text that can be shown. A new row is enough to give a code its
 * text, and the reported size follows.
 */
#include "ErrorTable.h"

#include <map>

namespace {

// Handing out a reference spares a copy of the map on each call. Because the map is const, a
// lookup by operator[], which would insert a row for an unknown code, does not compile.
const std::map<int, const char*>& Table() {
    // The static is built when control first gets here, so start-up code in another source file
    // can already ask for a text. The language runs that construction once even with several
    // threads, and later reads change nothing. Keys must be unique: std::map keeps a single row
    // per key, so a repeated code would silently lose one of its texts.
    static const std::map<int, const char*> table = {
        {10004, "WSAEINTR - Interrupted function call."},
        {10009, "WSAEBADF - File handle is not valid."},
        {10013, "WXAEACCES - Permission denied."},
        {10014, "WSAEFAULT - Bad address."},
        {10022, "WSAEINVAL - Invalid argument."},
        {10024, "WSAEMFILE - Too many open files."},
        {10035, "WSAEWOULDBLOCK - Resource temporarily unavailable."},
        {10036, "WSAEINPROGRESS - Operation now in progress."},
        {10037, "WSAEALREADY - Operation already in progress."},
        {10038, "WSAENOTSOCK - Socket operation on nonsocket."},
        {10039, "WSAEDESTADDRREQ - Destination address required."},
        {10040, "WSAEMSGSIZE - Message too long."},
        {10041, "WSAEPROTOTYPE - Protocol wrong type for socket."},
        {10042, "WSAENOPROTOOPT - Bad protocol option."},
        {10043, "WSAEPROTONOSUPPORT - Protocol not supported."},
        {10044, "WSAESOCKTNOSUPPORT - Socket type not supported."},
        {10045, "WSAEOPNOTSUPP - Operation not supported."},
        {10046, "WSAEPFNOSUPPORT - Protocol family not supported."},
        {10047, "WSAEAFNOSUPPORT - Address family not supported by protocol family."},
        {10048, "WSAEADDRINUSE - Address already in use."},
        {10049, "WSAEADDRNOTAVAIL - Cannot assign requested address."},
        {10050, "WSAENETDOWN - Network is down."},
        {10051, "WSAENETUNREACH - Network is unreachable."},
        {10052, "WSAENETRESET - Network dropped connection on reset."},
        {10053, "WSAECONNABORTED - Software caused connection abort."},
        {10054, "WSAECONNRESET - Connection reset by peer."},
        {10055, "WSAENOBUFS - No buffer space available."},
        {10056, "WSAEISCONN - Socket is already connected."},
        {10057, "WSAENOTCONN - Socket is not connected."},
        {10058, "WSAESHUTDOWN - Cannot send after socket shutdown."},
        {10059, "WSAETOOMANYREFS - Too many references."},
        {10060, "WSAETIMEDOUT - Connection timed out."},
        {10061, "WSAECONNREFUSED - Connection refused."},
        {10062, "WSAELOOP - Cannot translate name."},
        {10063, "WSAENAMETOOLONG - Name too long."},
        {10064, "WSAEHOSTDOWN - Host is down."},
        {10065, "WSAEHOSTUNREACH - No route to host."},
        {10066, "WSAENOTEMPTY - Directory not empty."},
        {10067, "WSAEPROCLIM - Too many processes."},
        {10068, "WSAEUSERS - User quota exceeded."},
        {10069, "WSAEDQUOT - Disk quota exceeded."},
        {10070, "WSAESTALE - Stale file handle reference."},
        {10071, "WSAEREMOTE - Item is remote."},
        {10091, "WSASYSNOTREADY - Network subsystem is unavailable."},
        {10092, "WSAVERNOTSUPPORTED - Winsock.dll version out of range."},
        {10093, "WSANOTINITIALISED - Successful WSAStartup not yet performed."},
        {10109, "WSATYPE_NOT_FOUND - Class type not found."},
        {11001, "WSAHOST_NOT_FOUND - Host not found."},
        {11002, "WSATRY_AGAIN - Nonauthoritative host not found."},
        {11003, "WSANO_RECOVERY - This is a nonrecoverable error."},
        {11004, "WSANO_DATA - Valid name, no data record of requested type."},
        {20001, "Insufficient Heap"},
        {20002, "M Error - Use ^ZQLG"},
        {20004, "Sign-on was not completed."},
        {20005, "BrokerConnections list could not be created"},
        {20006, "RpcVersion cannot be empty.\rDefault is 0 (zero)."},
        {20007, "Could not log on using STS token."},
        {20008, "Server unable to read input data correctly."},
        {20100, "System was out of memory, executable file was corrupt, or relocations were invalid."},
        {20102, "File was not found."},
        {20103, "Path was not found."},
        {20105, "Attempt was made to dynamically link to a task, or there was a sharing or "
                "network-protection error."},
        {20106, "Library required separate data segments for each task."},
        {20108, "There was insufficient memory to start the application."},
        {20110, "Windows version was incorrect."},
        {20111, "Executable file was invalid. Either it was not a Windows application or there was an error "
                "in the .EXE image."},
        {20112, "Application was designed for a different operating system."},
        {20201, "Remote procedure not registered to application."},
    };
    return table;
}

} // namespace

// Three paths: 0 gives the fixed text, 10060 gives "WSAETIMEDOUT - Connection timed out.", and
// 12345, which has no row, gives "12345". Negative codes take the last path too, so -1 gives "-1".
std::string ErrorMnemonic(int code) {
    // 0 has no row, so without this test it would come back as "0".
    if (code == 0) {
        return "No error code returned";
    }
    const auto it = Table().find(code);
    // The literal is wrapped in std::string so that both branches have one type; the caller gets
    // its own copy.
    return it == Table().end() ? std::to_string(code) : std::string(it->second);
}

// Counts rows only; the text for 0 is not a row and is left out.
int ErrorTableSize() {
    return static_cast<int>(Table().size());
}
