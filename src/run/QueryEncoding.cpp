#include "run/QueryEncoding.h"

#include "system/CodePage.h"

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

const char kHex[] = "0123456789ABCDEF";

void appendEscaped(QString &out, const QByteArray &bytes)
{
    for (const char c : bytes) {
        // Unsigned, because a negative char would shift to a negative index into kHex; byte 0xE4
        // gives "%E4".
        const auto b = static_cast<unsigned char>(c);
        out += QLatin1Char('%');
        out += QLatin1Char(kHex[b >> 4]);
        out += QLatin1Char(kHex[b & 0xF]);
    }
}

} // namespace

QString EncodeQuery(const QString &term)
{
    QString result;
    result.reserve(term.size());
    for (const QChar ch : term) {
        const char16_t c = ch.unicode();
        if (needsEncoding(c)) {
            // Two digits are enough: needsEncoding accepts only characters below 0x80.
            result += QLatin1Char('%');
            result += QLatin1Char(kHex[(c >> 4) & 0xF]);
            result += QLatin1Char(kHex[c & 0xF]);
        } else {
            result += ch;
        }
    }
    return result;
}

QString encodedQueryFor(const QString &term)
{
    // Spaces go last, when a typed plus is already escaped: "a+b c" becomes "a%2Bb+c".
    return EncodeQuery(term).replace(QLatin1Char(' '), QLatin1Char('+'));
}

QString queryInCharset(const QString &encodedQuery, TermCharset charset)
{
    if (charset == TermCharset::CodePageText)
        return encodedQuery;
    QString result;
    result.reserve(encodedQuery.size());
    qsizetype i = 0;
    while (i < encodedQuery.size()) {
        if (encodedQuery[i].unicode() < 0x80) {
            result += encodedQuery[i++];
            continue;
        }
        // A run of characters beyond ASCII at once, so that surrogate pairs stay together.
        qsizetype end = i;
        while (end < encodedQuery.size() && encodedQuery[end].unicode() >= 0x80)
            ++end;
        const QString run = encodedQuery.mid(i, end - i);
        // "ü" becomes "%C3%BC" in UTF-8 but "%FC" in Windows-1252.
        appendEscaped(result, charset == TermCharset::Utf8 ? run.toUtf8() : CodePage::fromUnicode(run));
        i = end;
    }
    return result;
}

QString encodedQueryFor(const QString &term, TermCharset charset)
{
    return queryInCharset(encodedQueryFor(term), charset);
}

QStringList unsentLetters(const QString &text, TermCharset charset)
{
    QStringList letters;
    if (charset == TermCharset::Utf8)
        return letters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].unicode() < 0x80)
            continue;
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const QString letter = text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
        if (!CodePage::canEncode(letter) && !letters.contains(letter))
            letters << letter;
    }
    return letters;
}
