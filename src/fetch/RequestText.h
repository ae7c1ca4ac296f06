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

// The HTTP/1.0 GET for host and path, as bytes of the 8-bit code page. Through a proxy
// the request line carries the absolute URL; the Host line always names the search host.
QByteArray RequestText(const QString &host, const QString &path, const QString &proxyServer);

// The name to look up for the proxy server setting: an IPv6 address may stand in brackets,
// as it does in an address ("[::1]").
QString proxyHostName(const QString &proxyServer);

// The proxy port setting as a port number: a whole number from 1 to 65535, else nothing.
std::optional<std::uint16_t> ProxyPortNumber(const QString &text);
