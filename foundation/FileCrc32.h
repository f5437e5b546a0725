#pragma once
#include <QString>

#include <cstdint>

// CRC-32 (IEEE 802.3, reflected, initial value all ones, final complement) of the file's bytes.
// A file that cannot be opened gives the checksum over no bytes (0).
std::uint32_t FileCrc32(const QString& path);

// The same checksum over bytes in memory, continuing from `crc` (0 to start).
std::uint32_t Crc32Update(std::uint32_t crc, const char* data, std::size_t size);
