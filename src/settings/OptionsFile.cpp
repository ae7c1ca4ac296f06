#include "settings/OptionsFile.h"

#include "model/RunState.h"
#include "settings/SettingsText.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"

namespace OptionsFile {

QString path()
{
    return ProgramFolder::path() + QStringLiteral("/optionen.ini");
}

bool save(std::int32_t sockTimeOut, const QString &proxyServer, const QString &proxyPort, AddressScope matchScope)
{
    return FileService::writeAll(path(),
                                 OptionsFormat::serializeOptions(sockTimeOut, proxyServer, proxyPort, matchScope));
}

} // namespace OptionsFile

namespace {

// Where the settings are read from: the program folder's file; while the per-user folder has
// none, an administrator's preset beside the executable. Anything standing at the program
// folder's name, even a link or a folder, counts as its file.
QString fileToRead()
{
    const QString own = OptionsFile::path();
    const QString preset = ProgramFolder::presetFolder();
    if (preset.isEmpty() || FileService::kindAt(own) != FileService::Kind::None)
        return own;
    const QString presetFile = preset + QStringLiteral("/optionen.ini");
    return FileService::kindAt(presetFile) == FileService::Kind::None ? own : presetFile;
}

} // namespace

void LoadOptions(RunState &state, const TellUser &tell)
{
    state.SockTimeOut = kDefaultSockTimeOut;
    state.ProxyServer.clear();
    state.ProxyPort.clear();
    state.MatchScope = AddressScope::DomainWithSubdomains;

    const QString file = fileToRead();
    switch (FileService::kindAt(file)) {
    case FileService::Kind::PlainFile: {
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
        state.MatchScope = parsed.MatchScope.value_or(state.MatchScope);
        return;
    }
    case FileService::Kind::Other:
        // A link, a folder, a FIFO or a device is the user's, whatever it is for: it is
        // neither followed nor opened, nor replaced by a file of ours.
        tell(SettingsText::LoadFailed);
        return;
    case FileService::Kind::None:
    case FileService::Kind::Unknown:
        break;
    }

    tell(SettingsText::LoadFailed);
    // A folder that takes no file leaves the defaults in force all the same.
    OptionsFile::save(state.SockTimeOut, state.ProxyServer, state.ProxyPort, state.MatchScope);
}
