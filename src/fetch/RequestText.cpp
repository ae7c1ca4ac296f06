#include "fetch/RequestText.h"

#include "system/CodePage.h"

namespace {

QString withoutScheme(const QString &url)
{
    return QString(url).remove(QStringLiteral("http://"), Qt::CaseSensitive);
}

// Where the host part of rest ends: at its first "/", "?" or "#", else at its end.
qsizetype hostPartEnd(const QString &rest)
{
    for (qsizetype i = 0; i < rest.size(); ++i) {
        const QChar c = rest[i];
        if (c == QLatin1Char('/') || c == QLatin1Char('?') || c == QLatin1Char('#'))
            return i;
    }
    return rest.size();
}

// What follows the host part, without a leading "/".
QString afterHostPart(const QString &rest)
{
    const qsizetype end = hostPartEnd(rest);
    return rest.mid(end < rest.size() && rest[end] == QLatin1Char('/') ? end + 1 : end);
}

} // namespace

QString UrlHost(const QString &url)
{
    const QString rest = withoutScheme(url);
    return rest.left(hostPartEnd(rest));
}

QString UrlPath(const QString &url)
{
    return afterHostPart(withoutScheme(url));
}

HostAndPort splitHostPart(const QString &hostPart)
{
    HostAndPort split;
    if (hostPart.contains(QLatin1Char('@'))) {
        split.fault = HostFault::UserInfo;
        return split;
    }
    QString host;
    QString rest; // ":port" or nothing
    if (hostPart.startsWith(QLatin1Char('['))) {
        const qsizetype close = hostPart.indexOf(QLatin1Char(']'));
        host = hostPart.left(close + 1);
        rest = hostPart.mid(close + 1);
        if (close < 2 || host.indexOf(QLatin1Char('['), 1) >= 0
            || (!rest.isEmpty() && !rest.startsWith(QLatin1Char(':'))) || rest.contains(QLatin1Char('['))
            || rest.contains(QLatin1Char(']'))) {
            split.fault = HostFault::Bracket;
            return split;
        }
    } else {
        // Two colons or more: an IPv6 address without its brackets.
        if (hostPart.contains(QLatin1Char('[')) || hostPart.contains(QLatin1Char(']'))
            || hostPart.count(QLatin1Char(':')) > 1) {
            split.fault = HostFault::Bracket;
            return split;
        }
        const qsizetype colon = hostPart.indexOf(QLatin1Char(':'));
        host = colon < 0 ? hostPart : hostPart.left(colon);
        rest = colon < 0 ? QString() : hostPart.mid(colon);
    }
    if (host.isEmpty()) {
        split.fault = HostFault::Empty;
        return split;
    }
    if (!rest.isEmpty()) {
        split.port = ProxyPortNumber(rest.mid(1));
        if (!split.port) {
            split.fault = HostFault::BadPort;
            return split;
        }
    }
    split.host = host;
    return split;
}

JobTarget splitJobUrl(const QString &url)
{
    const QString secureScheme = QStringLiteral("https://");
    JobTarget target;
    target.secure = url.startsWith(secureScheme);
    QString hostPart;
    if (target.secure) {
        const QString rest = url.mid(secureScheme.size());
        hostPart = rest.left(hostPartEnd(rest));
        target.path = afterHostPart(rest);
    } else {
        hostPart = UrlHost(url);
        target.path = UrlPath(url);
    }
    const HostAndPort split = splitHostPart(hostPart);
    target.host = split.host;
    if (target.secure)
        target.port = split.port.value_or(443);
    else
        target.port = split.port.value_or(0) == 80 ? 0 : split.port.value_or(0);
    return target;
}

QString hostLine(const JobTarget &target)
{
    const std::uint16_t schemePort = target.secure ? 443 : 0;
    return target.port == schemePort ? target.host : target.host + QLatin1Char(':') + QString::number(target.port);
}

QString hostToLookUp(const QString &host)
{
    if (host.size() > 2 && host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        return host.mid(1, host.size() - 2);
    return host;
}

// The port is written even when it is 443, unlike in hostWithPort, because a CONNECT target
// consists of host and port.
QByteArray ConnectText(const QString &host, std::uint16_t port)
{
    const QString crlf = QStringLiteral("\r\n");
    const QString authority = host + QLatin1Char(':') + QString::number(port);
    QString text = QStringLiteral("CONNECT ") + authority + QStringLiteral(" HTTP/1.0") + crlf;
    text += QStringLiteral("Host: ") + authority + crlf;
    text += QStringLiteral("User-Agent: ") + kUserAgent + crlf;
    text += crlf;
    return CodePage::fromUnicode(text);
}

QByteArray RequestText(const QString &host, const QString &path, const QString &proxyServer)
{
    const QString crlf = QStringLiteral("\r\n");
    const bool viaProxy = !proxyServer.isEmpty();
    const QString target = viaProxy ? QStringLiteral("http://") + host + QLatin1Char('/') + path
                                    : QLatin1Char('/') + path;
    QString text = QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.0") + crlf;
    text += QStringLiteral("Host: ") + host + crlf;
    text += QStringLiteral("User-Agent: ") + kUserAgent + crlf;
    if (!viaProxy)
        text += QStringLiteral("Proxy-Connection: Keep-Alive") + crlf;
    // The empty line ends the head; without it the server would go on waiting for more header
    // lines.
    text += crlf;
    return CodePage::fromUnicode(text);
}

QString proxyHostName(const QString &proxyServer)
{
    return hostToLookUp(proxyServer);
}

std::optional<std::uint16_t> ProxyPortNumber(const QString &text)
{
    // Five characters hold at most 99999, so the sum below cannot overflow; the range test then
    // refuses values such as 70000.
    if (text.isEmpty() || text.size() > 5)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (c.unicode() - '0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return std::uint16_t(value);
}
