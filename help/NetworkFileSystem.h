#pragma once
// Whether a folder lies on a network file system, told by the file system's type as the kernel
// reports it (statfs), never by how the path is spelt: a share mounted at /home or /opt looks
// like any local path. Tests put their own probe in place.
#include <QString>

#include <functional>
#include <optional>

// The kernel's file system type of the folder, or nothing when it cannot be asked (no such folder).
using TFileSystemTypeProbe = std::function<std::optional<unsigned long>(const QString& folder)>;

// The type numbers of the network file systems (NFS, SMB/CIFS, AFS, Coda, NCP, 9P, Ceph, Lustre
// and others): true for one of them.
bool IsNetworkFileSystemType(unsigned long type);
// The folder of `path` (or the nearest existing folder above it) is on a network file system.
bool IsOnNetworkFileSystem(const QString& path);

// Replaces the probe; an empty one puts statfs back. Returns the previous probe.
TFileSystemTypeProbe SetFileSystemTypeProbe(TFileSystemTypeProbe probe);
// The probe in use: statfs unless a test replaced it.
std::optional<unsigned long> FileSystemTypeOf(const QString& folder);
