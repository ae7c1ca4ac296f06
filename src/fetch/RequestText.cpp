/*
 * Turns a job's address into host, port and path, and builds from such parts the request heads
 * sent to a server or proxy. Paths travel without their leading "/", which the splitting drops and
 * RequestText puts back. Both request builders compose a QString line by line, close it with an
 * empty line and convert it to code page bytes at the end.
 */
#include "fetch/RequestText.h"

#include "platform/CodePage.h"

namespace {

QString withoutScheme(const QString &url)
{
    return QString(url).remove(QStringLiteral("http://"), Qt::CaseSensitive);
}

} // namespace

QString UrlHost(const QString &url)
{
    const QString rest = withoutScheme(url);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? rest : rest.left(slash);
}

QString UrlPath(const QString &url)
{
    const QString rest = withoutScheme(url);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : rest.mid(slash + 1);
}

JobTarget splitJobUrl(const QString &url)
{
    const QString secureScheme = QStringLiteral("https://");
    if (!url.startsWith(secureScheme))
        return {false, UrlHost(url), 0, UrlPath(url)};
    JobTarget target;
    target.secure = true;
    target.port = 443;
    const QString rest = url.mid(secureScheme.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString authority = slash < 0 ? rest : rest.left(slash);
    target.path = slash < 0 ? QString() : rest.mid(slash + 1);
    // A port after the last ":", unless that colon stands inside an IPv6 address's brackets.
    const qsizetype colon = authority.lastIndexOf(QLatin1Char(':'));
    // Both searches give -1 when nothing is found, so an authority without a colon skips this
    // block. In "[::1]" the last colon is at 3, before the bracket at 4, and is no port mark; in
    // "[::1]:8443" it is at 5, which leaves host "[::1]" and port 8443.
    if (colon > authority.lastIndexOf(QLatin1Char(']'))) {
        const auto port = ProxyPortNumber(authority.mid(colon + 1));
        if (port)
            target.port = *port;
        authority.truncate(colon);
    }
    target.host = authority;
    return target;
}

QString hostWithPort(const QString &host, std::uint16_t port)
{
    return port == 443 ? host : host + QLatin1Char(':') + QString::number(port);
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
    // The size test leaves "[]" as it is, so brackets are removed only when something stands
    // between them.
    if (proxyServer.size() > 2 && proxyServer.startsWith(QLatin1Char('[')) && proxyServer.endsWith(QLatin1Char(']')))
        return proxyServer.mid(1, proxyServer.size() - 2);
    return proxyServer;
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
