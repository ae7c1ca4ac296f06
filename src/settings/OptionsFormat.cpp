#include "settings/OptionsFormat.h"

#include "platform/CodePage.h"
#include "settings/TextLines.h"

#include <QList>

#include <limits>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Decimal text with an optional sign; blanks around the number are allowed, as a
// hand-edited file may carry them. Anything else, or a value beyond 32 bits, is unusable.
std::optional<std::int32_t> toInt32(const QByteArray &text)
{
    qsizetype i = 0;
    qsizetype end = text.size();
    while (i < end && isBlank(text[i]))
        ++i;
    while (end > i && isBlank(text[end - 1]))
        --end;
    bool negative = false;
    if (i < end && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == end)
        return std::nullopt;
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

} // namespace

namespace OptionsFormat {

ParsedOptions parseOptions(const QByteArray &bytes)
{
    QList<QByteArray> values;
    forEachLine(bytes, 0, [&values](const QByteArray &line, int) {
        if (!line.startsWith('#'))
            values << line;
        return values.size() < 3;
    });

    ParsedOptions parsed;
    if (values.size() > 0)
        parsed.SockTimeOut = toInt32(values[0]);
    if (values.size() > 1)
        parsed.ProxyServer = CodePage::toUnicode(values[1]);
    if (values.size() > 2)
        parsed.ProxyPort = CodePage::toUnicode(values[2]);
    return parsed;
}

QByteArray serializeOptions(std::int32_t sockTimeOut, const QString &proxyServer, const QString &proxyPort)
{
    const QByteArray crlf = QByteArrayLiteral("\r\n");
    return Header + crlf + QByteArray::number(sockTimeOut) + crlf + CodePage::fromUnicode(proxyServer) + crlf
           + CodePage::fromUnicode(proxyPort) + crlf;
}

} // namespace OptionsFormat
