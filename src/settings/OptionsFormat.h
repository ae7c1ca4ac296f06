#pragma once

#include "model/EngineRule.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The form of "optionen.ini": a header comment, then the timeout, the proxy host and the
// proxy port, one per line, in the 8-bit code page, and, only when it is not the default, how
// the address is compared on the rows of the user's engines file: "NurDomain" (only the
// address's domain) or "GenaueAdresse" (the address itself); "DomainMitSubdomains", the
// default, is read but never written. Text in, text out.
namespace OptionsFormat {

inline const QByteArray Header = QByteArrayLiteral("# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!");

// What a file yields; a value that is missing or unusable stays empty.
struct ParsedOptions {
    std::optional<std::int32_t> SockTimeOut;
    std::optional<QString> ProxyServer;
    std::optional<QString> ProxyPort;
    std::optional<AddressScope> MatchScope; // also empty when the value is unknown
};

// Lines starting with "#" are comments; the first four other lines are the values.
// Accepts CR LF and LF line ends. Blanks around a value are no part of it.
ParsedOptions parseOptions(const QByteArray &bytes);

// text without the blanks (spaces and tabs) around it: how a proxy host or port is kept.
QString withoutBlanks(const QString &text);

// The four-line form the program writes, every line closed by CR LF, with a fifth line for a
// scope that is not the default.
QByteArray serializeOptions(std::int32_t sockTimeOut, const QString &proxyServer, const QString &proxyPort,
                            AddressScope matchScope = AddressScope::DomainWithSubdomains);

} // namespace OptionsFormat
