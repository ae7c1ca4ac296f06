#include "model/TimeLimit.h"
#include "settings/OptionsFormat.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// Any file reads without a crash, and what it yields is written and read back unchanged
// as long as the host does not start with "#" (which the file reads as a comment) and
// holds no line break.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const OptionsFormat::ParsedOptions parsed = OptionsFormat::parseOptions(bytes);
    const std::int32_t timeout = parsed.SockTimeOut.value_or(kDefaultSockTimeOut);
    const QString host = parsed.ProxyServer.value_or(QString());
    const QString port = parsed.ProxyPort.value_or(QString());
    const AddressScope scope = parsed.MatchScope.value_or(AddressScope::DomainWithSubdomains);
    if (host.startsWith(QLatin1Char('#')) || port.startsWith(QLatin1Char('#')) || host.contains(QLatin1Char('\r'))
        || port.contains(QLatin1Char('\r')))
        return 0;
    const OptionsFormat::ParsedOptions again = OptionsFormat::parseOptions(
        OptionsFormat::serializeOptions(timeout, host, port, scope));
    if (again.SockTimeOut != timeout || again.ProxyServer.value_or(QString()) != host
        || again.ProxyPort.value_or(QString()) != port
        || again.MatchScope.value_or(AddressScope::DomainWithSubdomains) != scope)
        std::abort();
    return 0;
}
