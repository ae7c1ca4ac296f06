#include "settings/OptionsFile.h"

#include "model/RunState.h"
#include "platform/FileService.h"
#include "platform/ProgramFolder.h"
#include "settings/SettingsText.h"

namespace OptionsFile {

QString path()
{
    return ProgramFolder::path() + QStringLiteral("/optionen.ini");
}

bool save(std::int32_t sockTimeOut, const QString &proxyServer, const QString &proxyPort)
{
    return FileService::writeAll(path(), OptionsFormat::serializeOptions(sockTimeOut, proxyServer, proxyPort));
}

} // namespace OptionsFile

void LoadOptions(RunState &state, const TellUser &tell)
{
    state.SockTimeOut = kDefaultSockTimeOut;
    state.ProxyServer.clear();
    state.ProxyPort.clear();

    const QString file = OptionsFile::path();
    if (FileService::exists(file)) {
        const std::optional<QByteArray> bytes = FileService::readAll(file);
        if (!bytes) {
            // Keep the user's file: it may only be locked for now.
            tell(SettingsText::LoadFailed);
            return;
        }
        const OptionsFormat::ParsedOptions parsed = OptionsFormat::parseOptions(*bytes);
        state.SockTimeOut = parsed.SockTimeOut.value_or(state.SockTimeOut);
        state.ProxyServer = parsed.ProxyServer.value_or(state.ProxyServer);
        state.ProxyPort = parsed.ProxyPort.value_or(state.ProxyPort);
        return;
    }

    tell(SettingsText::LoadFailed);
    // A folder that takes no file leaves the defaults in force all the same.
    OptionsFile::save(state.SockTimeOut, state.ProxyServer, state.ProxyPort);
}
