#include "settings/OptionsFormat.h"

#include "settings/TextLines.h"
#include "system/CodePage.h"

#include <QList>

#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A hand-edited file may carry blanks around its values.
QByteArrayView trimBlanks(QByteArrayView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// Decimal text with an optional sign; blanks around the number are allowed. Anything else,
// or a value beyond 32 bits, is unusable.
std::optional<std::int32_t> toInt32(const QByteArray &line)
{
    const QByteArrayView text = trimBlanks(line);
    qsizetype i = 0;
    const qsizetype end = text.size();
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Empty text or a lone sign has no digits and is not taken as 0.
    if (i == end)
        return std::nullopt;
    // The negative limit is 2147483648, one more than the positive, so the smallest 32-bit value
    // is accepted. Checking after each digit stops long input before the 64-bit value can
    // overflow.
    const std::int64_t limit = negative ? -std::int64_t{std::numeric_limits<std::int32_t>::min()}
                                        : std::int64_t{std::numeric_limits<std::int32_t>::max()};
    std::int64_t value = 0;
    for (; i < end; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        if (value > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

// The stored words of the scopes; ASCII, so the code page leaves them as they are.
const char *scopeWord(AddressScope scope)
{
    switch (scope) {
    case AddressScope::DomainOnly:
        return "NurDomain";
    case AddressScope::ExactAddress:
        return "GenaueAdresse";
    case AddressScope::DomainWithSubdomains:
        break;
    }
    return "DomainMitSubdomains";
}

std::optional<AddressScope> scopeNamed(QByteArrayView word)
{
    for (const AddressScope scope :
         {AddressScope::DomainWithSubdomains, AddressScope::DomainOnly, AddressScope::ExactAddress}) {
        if (word == scopeWord(scope))
            return scope;
    }
    return std::nullopt;
}

} // namespace

namespace OptionsFormat {

ParsedOptions parseOptions(const QByteArray &bytes)
{
    QList<QByteArray> values;
    forEachLine(bytes, 0, [&values](const QByteArray &line, int) {
        if (!line.startsWith('#'))
            values << line;
        return values.size() < 4;
    });

    ParsedOptions parsed;
    if (values.size() > 0)
        parsed.SockTimeOut = toInt32(values[0]);
    if (values.size() > 1)
        parsed.ProxyServer = CodePage::toUnicode(trimBlanks(values[1]).toByteArray());
    if (values.size() > 2)
        parsed.ProxyPort = CodePage::toUnicode(trimBlanks(values[2]).toByteArray());
    if (values.size() > 3)
        parsed.MatchScope = scopeNamed(trimBlanks(values[3]));
    return parsed;
}

QString withoutBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    // Stops at start, so text made only of blanks gives an empty string.
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

QByteArray serializeOptions(std::int32_t sockTimeOut, const QString &proxyServer, const QString &proxyPort,
                            AddressScope matchScope)
{
    const QByteArray crlf = QByteArrayLiteral("\r\n");
    QByteArray out = Header + crlf + QByteArray::number(sockTimeOut) + crlf + CodePage::fromUnicode(proxyServer) + crlf
                     + CodePage::fromUnicode(proxyPort) + crlf;
    // The default leaves the file as every earlier program wrote it.
    if (matchScope != AddressScope::DomainWithSubdomains)
        out += QByteArray(scopeWord(matchScope)) + crlf;
    return out;
}

} // namespace OptionsFormat
