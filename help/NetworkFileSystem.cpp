#include "help/NetworkFileSystem.h"

#include <QDir>
#include <QFileInfo>

#include <sys/vfs.h>

#include <array>

namespace {

// Values of f_type from the kernel's magic numbers.
constexpr std::array<unsigned long, 14> kNetworkTypes = {
    0x6969UL,     // NFS
    0x517BUL,     // SMB
    0xFF534D42UL, // CIFS
    0xFE534D42UL, // SMB2
    0x5346414FUL, // AFS (OpenAFS)
    0x6B414653UL, // AFS (kernel kAFS)
    0x73757245UL, // Coda
    0x564CUL,     // NCP (NetWare)
    0x01021997UL, // 9P (v9fs)
    0x00C36400UL, // Ceph
    0x0BD00BD0UL, // Lustre
    0x47504653UL, // GPFS
    0x013111A8UL, // IBRIX
    0x19830326UL, // FhGFS / BeeGFS
};

std::optional<unsigned long> StatfsType(const QString& folder) {
    struct statfs info {};
    if (statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return std::nullopt;
    return static_cast<unsigned long>(info.f_type);
}

TFileSystemTypeProbe& Probe() {
    static TFileSystemTypeProbe probe = StatfsType;
    return probe;
}

} // namespace

bool IsNetworkFileSystemType(unsigned long type) {
    // f_type is a signed word on some platforms: compare the low 32 bits, where every magic lies.
    const unsigned long low = type & 0xFFFFFFFFUL;
    for (unsigned long network : kNetworkTypes) {
        if (low == network)
            return true;
    }
    return false;
}

bool IsOnNetworkFileSystem(const QString& path) {
    // A missing file is judged by its folder, a missing folder by the nearest one that exists.
    QString folder = QFileInfo(path).absolutePath();
    for (int depth = 0; depth < 64; ++depth) {
        if (const auto type = FileSystemTypeOf(folder))
            return IsNetworkFileSystemType(*type);
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            break;
        folder = parent;
    }
    return false;
}

TFileSystemTypeProbe SetFileSystemTypeProbe(TFileSystemTypeProbe probe) {
    TFileSystemTypeProbe previous = Probe();
    Probe() = probe ? std::move(probe) : TFileSystemTypeProbe(StatfsType);
    return previous;
}

std::optional<unsigned long> FileSystemTypeOf(const QString& folder) {
    return Probe()(folder);
}
