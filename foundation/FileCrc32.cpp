/*
 * Computes a file's checksum by feeding it block by block through a table-driven update; the
 * result for one block is the start value for the next.
 */
#include "FileCrc32.h"

#include <QFile>

#include <array>

namespace {

// Entry n is the outcome of eight single-bit steps on byte n, so the update needs one look-up per
// byte.
constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr auto kTable = MakeTable();
constexpr qint64 kBlockSize = 16383;

} // namespace

std::uint32_t Crc32Update(std::uint32_t crc, const char* data, std::size_t size) {
    // Undoes the complement that ended the previous call, so blocks chain; a start of 0 becomes
    // all ones.
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i)
        crc = kTable[(crc ^ static_cast<unsigned char>(data[i])) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t FileCrc32(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    std::uint32_t crc = 0;
    QByteArray block(kBlockSize, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), kBlockSize);
        if (got <= 0)
            break;
        crc = Crc32Update(crc, block.constData(), static_cast<std::size_t>(got));
    }
    return crc;
}
