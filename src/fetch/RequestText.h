#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

inline const QString kUserAgent = QStringLiteral("Mozilla/4.0 (compatible; MSIE 5.0; Windows 98; DigExt; DT)");

// The host part of a job URL once every "http://" is removed: the text before the first "/",
// "?" or "#", where RFC 3986 ends an authority (host and port).
QString UrlHost(const QString &url);
// What follows the host part: the path without its leading "/". An address without a path
// keeps its "?" and what follows it ("host?q=x" gives "?q=x"), so that the request line,
// which puts "/" before the path, reads "/?q=x".
QString UrlPath(const QString &url);

// What is wrong with the host part of an address, as RFC 3986 reads it.
enum class HostFault {
    None,
    Empty,    // no host before the port, the path or the query
    UserInfo, // a user name or password ("user:pw@") before the host
    Bracket,  // an IPv6 address without brackets or with one not closed, or a bracket elsewhere
    BadPort,  // ":" followed by anything but a port number from 1 to 65535, or by nothing
};

// The host part split into host and port: an IPv6 address stands in brackets, which the host
// keeps ("[::1]", as in the Host and CONNECT lines); its colons are no port's.
struct HostAndPort {
    QString host;
    std::optional<std::uint16_t> port; // as the address names it
    HostFault fault = HostFault::None;
};
HostAndPort splitHostPart(const QString &hostPart);

// Where a job's address sends its request. An http:// address is split by UrlHost and
// UrlPath; an https:// one the same way, only its "http://" further on stays. An address
// whose host part is faulty has an empty host: its lookup finds nothing.
struct JobTarget {
    bool secure = false;
    QString host;
    // For https:// the port of the TLS connection (443 when the address names none); for
    // http:// the port the address names, or 0 for the direct port (also for ":80").
    std::uint16_t port = 0;
    QString path;
};
JobTarget splitJobUrl(const QString &url);

// The host as its Host line names it: with ":port" unless it is the scheme's own port.
QString hostLine(const JobTarget &target);

// The name to look up for a host or the proxy server setting: an IPv6 address in brackets, as
// it stands in an address ("[::1]"), without them.
QString hostToLookUp(const QString &host);

// "CONNECT host:port HTTP/1.0" with the Host and User-Agent lines, asking a proxy for a tunnel.
QByteArray ConnectText(const QString &host, std::uint16_t port);

// The HTTP/1.0 GET for host and path, as bytes of the 8-bit code page. Through a proxy
// the request line carries the absolute URL; the Host line always names the search host.
QByteArray RequestText(const QString &host, const QString &path, const QString &proxyServer);

// The name to look up for the proxy server setting (hostToLookUp).
QString proxyHostName(const QString &proxyServer);

// The proxy port setting as a port number: a whole number from 1 to 65535, else nothing.
std::optional<std::uint16_t> ProxyPortNumber(const QString &text);
