#include "settings/EnginesFile.h"

#include "model/RunState.h"
#include "settings/EnginesFormat.h"
#include "settings/SettingsText.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"

namespace EnginesFile {

QString path()
{
    return ProgramFolder::path() + QStringLiteral("/suchmaschinen.ini");
}

Saved save(const EngineDefinitions &engines)
{
    return UserFile::save(path(), EnginesFormat::serializeEngines(engines));
}

} // namespace EnginesFile

namespace {

QString whyUnreadable(FileService::ReadStatus status)
{
    switch (status) {
    case FileService::ReadStatus::Directory:
        return SettingsText::FileIsDirectory;
    case FileService::ReadStatus::Link:
        return SettingsText::FileIsLink;
    case FileService::ReadStatus::NotRegular:
        return SettingsText::FileNotRegular;
    case FileService::ReadStatus::TooLarge:
        return SettingsText::FileTooLarge;
    case FileService::ReadStatus::Read:
    case FileService::ReadStatus::Missing:
    case FileService::ReadStatus::Failed:
        break;
    }
    // Failed ends here; LoadEngines has handled Read and Missing before it asks for a reason.
    return SettingsText::FileNotReadable;
}

} // namespace

bool LoadEngines(RunState &state, const TellUser &tell)
{
    const QString file = EnginesFile::path();
    const FileService::RegularRead read = FileService::readRegular(file, EnginesFormat::kMaxFileBytes);
    if (read.status == FileService::ReadStatus::Missing)
        return false;
    if (read.status != FileService::ReadStatus::Read) {
        tell(SettingsText::EnginesFileUnreadable.arg(file, whyUnreadable(read.status)));
        return true;
    }
    const EnginesFormat::ParsedEngines parsed = EnginesFormat::parseEngines(read.bytes, builtInEngines());
    FillEngineCatalogue(state, withBuiltInWayKept(parsed.engines));
    if (parsed.damage)
        tell(SettingsText::EnginesFileDamaged.arg(file, QString::number(parsed.damage->line), parsed.damage->what));
    return true;
}
