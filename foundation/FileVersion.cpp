/*
 * Looks up a named text in an ELF executable by parsing just enough of the format. The
 * identification bytes give word size and byte order, which FindSection needs to locate the
 * section table, so ReadHeader must run first. The section found is then split into name and value
 * fields. Reads are checked against the file size, and a failed one latches FOk, so a damaged or
 * foreign file ends in empty text.
 */
#include "FileVersion.h"

#include <QByteArray>
#include <QFile>

#include <cstdint>
#include <cstring>
#include <optional>

namespace {

// A version section is a few hundred bytes; anything far larger is not ours.
constexpr quint64 kMaxSectionSize = 64 * 1024;

class TElfReader {
public:
    explicit TElfReader(QFile& file) : FFile(file) {}

    bool ReadHeader() {
        const QByteArray ident = Bytes(0, 16);
        if (ident.size() != 16 || std::memcmp(ident.constData(),
                                              "\x7f"
                                              "ELF",
                                              4) != 0)
            return false;
        FIs64 = ident[4] == 2;
        FLittle = ident[5] == 1;
        if ((ident[4] != 1 && ident[4] != 2) || (ident[5] != 1 && ident[5] != 2))
            return false;
        return true;
    }

    // Offset and size of the section with the given name.
    std::optional<std::pair<quint64, quint64>> FindSection(const char* wanted) {
        // Field offsets and widths differ between 32-bit and 64-bit headers. A failed read gives 0
        // and clears FOk, so one check after the four reads is enough.
        const quint64 shoff = FIs64 ? Unsigned(0x28, 8) : Unsigned(0x20, 4);
        const quint64 shentsize = Unsigned(FIs64 ? 0x3A : 0x2E, 2);
        const quint64 shnum = Unsigned(FIs64 ? 0x3C : 0x30, 2);
        const quint64 shstrndx = Unsigned(FIs64 ? 0x3E : 0x32, 2);
        if (!FOk || shoff == 0 || shnum == 0 || shstrndx >= shnum || shentsize < (FIs64 ? 64u : 40u))
            return std::nullopt;
        const auto names = Section(shoff + shstrndx * shentsize);
        if (!names)
            return std::nullopt;
        const std::size_t wantedLength = std::strlen(wanted);
        for (quint64 i = 0; i < shnum; ++i) {
            const quint64 entry = shoff + i * shentsize;
            const quint64 nameOffset = Unsigned(entry, 4);
            if (!FOk)
                return std::nullopt;
            // The name and its closing zero must fit in the name table: the 15 characters of
            // ".tavrel_version" need 16 bytes.
            if (nameOffset + wantedLength + 1 > names->second)
                continue;
            // Comparing the closing zero too keeps a longer name that merely begins with the
            // wanted one from matching.
            const QByteArray name = Bytes(names->first + nameOffset, wantedLength + 1);
            if (name.size() == qsizetype(wantedLength + 1) &&
                std::memcmp(name.constData(), wanted, wantedLength + 1) == 0)
                return Section(entry);
        }
        return std::nullopt;
    }

    QByteArray Bytes(quint64 offset, quint64 size) {
        // The size is compared with what remains after the offset, because offset + size could
        // wrap around with huge values from the file.
        if (offset > quint64(FFile.size()) || size > quint64(FFile.size()) - offset ||
            !FFile.seek(qint64(offset))) {
            FOk = false;
            return {};
        }
        QByteArray bytes = FFile.read(qint64(size));
        if (quint64(bytes.size()) != size)
            FOk = false;
        return bytes;
    }

private:
    // Offset and size from the section header at `entry`.
    std::optional<std::pair<quint64, quint64>> Section(quint64 entry) {
        const quint64 offset = FIs64 ? Unsigned(entry + 0x18, 8) : Unsigned(entry + 0x10, 4);
        const quint64 size = FIs64 ? Unsigned(entry + 0x20, 8) : Unsigned(entry + 0x14, 4);
        // The limit also holds for the table of section names, which is located through here.
        if (!FOk || size > kMaxSectionSize)
            return std::nullopt;
        return std::make_pair(offset, size);
    }

    quint64 Unsigned(quint64 offset, int width) {
        const QByteArray bytes = Bytes(offset, quint64(width));
        if (bytes.size() != width)
            return 0;
        quint64 value = 0;
        for (int i = 0; i < width; ++i) {
            // Takes the most significant byte first: in a little-endian file the bytes 34 12 are
            // visited as 12, then 34, giving 0x1234.
            const auto b = quint64(static_cast<unsigned char>(bytes[FLittle ? width - 1 - i : i]));
            value = (value << 8) | b;
        }
        return value;
    }

    QFile& FFile;
    bool FIs64 = true;
    bool FLittle = true;
    bool FOk = true;
};

} // namespace

QString FileVersionValue(const QString& path, const QString& name) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TElfReader elf(file);
    if (!elf.ReadHeader())
        return {};
    const auto section = elf.FindSection(kVersionSectionName);
    if (!section)
        return {};
    const QByteArray data = elf.Bytes(section->first, section->second);
    // A failed read leaves the data empty; its single empty field then fails the marker test.
    const QList<QByteArray> fields = data.split('\0');
    if (fields.isEmpty() || fields.front() != kVersionMarker)
        return {};
    const QByteArray wanted = name.toLatin1();
    // Field 0 is the marker, so names sit at odd indexes with their values right after; the bound
    // skips a last name that has no value.
    for (qsizetype i = 1; i + 1 < fields.size(); i += 2) {
        if (fields[i].isEmpty())
            break; // the empty name that ends the table
        if (fields[i] == wanted)
            return QString::fromUtf8(fields[i + 1]);
    }
    return {};
}
