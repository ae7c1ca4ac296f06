#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

inline const QString kUserAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)");

// The host of a job URL: the text before the first "/" once every "http://" is removed.
QString UrlHost(const QString &url);
// The path of a job URL without its leading "/".
QString UrlPath(const QString &url);

// Where a job's address sends its request. An http:// address is split by UrlHost and
// UrlPath and goes to the direct port; an https:// one names its host, an optional ":port"
// (443 without), and its path after the first "/".
struct JobTarget {
    bool secure = false;
    QString host;
    std::uint16_t port = 0; // 0: the direct port
    QString path;
};
JobTarget splitJobUrl(const QString &url);

// The host and port a request over TLS names in its Host line: the port only when it is not 443.
QString hostWithPort(const QString &host, std::uint16_t port);

// "CONNECT host:port HTTP/1.0" with the Host and User-Agent lines, asking a proxy for a tunnel.
QByteArray ConnectText(const QString &host, std::uint16_t port);

// The HTTP/1.0 GET for host and path, as bytes of the 8-bit code page. Through a proxy
// the request line carries the absolute URL; the Host line always names the search host.
QByteArray RequestText(const QString &host, const QString &path, const QString &proxyServer);

// The name to look up for the proxy server setting: an IPv6 address may stand in brackets,
// as it does in an address ("[::1]").
QString proxyHostName(const QString &proxyServer);

// The proxy port setting as a port number: a whole number from 1 to 65535, else nothing.
std::optional<std::uint16_t> ProxyPortNumber(const QString &text);
