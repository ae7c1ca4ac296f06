#include "run/QueryEncoding.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

bool isEscaped(char16_t c)
{
    return QStringLiteral("+-&*.=?@").contains(QChar(c)) || c < 0x20 || c == 0x7F;
}

// Undoes the encoding: "+" is a space, "%XX" the character XX.
QString decode(const QString &encoded)
{
    QString out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded.at(i);
        if (c == QLatin1Char('+')) {
            out += QLatin1Char(' ');
        } else if (c == QLatin1Char('%') && i + 2 < encoded.size()) {
            out += QChar(encoded.mid(i + 1, 2).toUShort(nullptr, 16));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

// The encoded term never holds a character that would end the request line or change the
// query string, and a term without "%" of its own decodes back to itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QString term;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        term += QChar(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const QString encoded = encodedQueryFor(term);
    for (const QChar c : encoded) {
        if (c != QLatin1Char('+') && isEscaped(c.unicode()))
            std::abort();
        if (c == QLatin1Char(' '))
            std::abort();
    }
    if (!term.contains(QLatin1Char('%')) && decode(encoded) != term)
        std::abort();
    return 0;
}
