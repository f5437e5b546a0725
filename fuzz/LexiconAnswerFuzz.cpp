// The lexicon search answer: any reply text, line by line, becomes tree nodes without a fault.
#include "encounter/LexiconTerms.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString reply =
        QString::fromLatin1(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = reply.split(QStringLiteral("\r\n"));
    (void)lexicon::IsNoMatch(lines);
    for (const QString& line : lines) {
        const lexicon::TLexTreeNode node = lexicon::NodeFromResultLine(line);
        if (node.ResultLine.size() > line.size() * 4 + 64)
            std::abort();
    }
    return 0;
}
