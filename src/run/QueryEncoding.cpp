#include "run/QueryEncoding.h"

namespace {

bool needsEncoding(char16_t c)
{
    switch (c) {
    case u'+':
    case u'-':
    case u'&':
    case u'*':
    case u'.':
    case u'=':
    case u'?':
    case u'@':
        return true;
    default:
        // A control character would break the request line.
        return c < 0x20 || c == 0x7F;
    }
}

} // namespace

QString EncodeQuery(const QString &term)
{
    static const char hex[] = "0123456789ABCDEF";
    QString result;
    result.reserve(term.size());
    for (const QChar ch : term) {
        const char16_t c = ch.unicode();
        if (needsEncoding(c)) {
            result += QLatin1Char('%');
            result += QLatin1Char(hex[(c >> 4) & 0xF]);
            result += QLatin1Char(hex[c & 0xF]);
        } else {
            result += ch;
        }
    }
    return result;
}

QString encodedQueryFor(const QString &term)
{
    return EncodeQuery(term).replace(QLatin1Char(' '), QLatin1Char('+'));
}
