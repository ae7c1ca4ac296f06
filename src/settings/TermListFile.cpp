#include "settings/TermListFile.h"

#include "settings/SettingsText.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"

namespace TermListFile {

QString path()
{
    return ProgramFolder::path() + QStringLiteral("/begriffsliste.txt");
}

Saved save(const TermList &list)
{
    return UserFile::save(path(), TermListFormat::serialize(list));
}

QString savedMessage(Saved saved)
{
    switch (saved) {
    case Saved::Yes:
        return {};
    case Saved::NotAFile:
        return SettingsText::TermListNotAFile.arg(path());
    case Saved::ReadOnly:
        return SettingsText::TermListReadOnly.arg(path());
    case Saved::Failed:
        break;
    }
    return SettingsText::TermListSaveFailed.arg(path());
}

Loaded load(const QString &file)
{
    Loaded loaded;
    const FileService::RegularRead read = FileService::readRegular(file, TermListFormat::kMaxFileBytes);
    switch (read.status) {
    case FileService::ReadStatus::Read:
        break;
    case FileService::ReadStatus::Missing:
        loaded.message = SettingsText::TermListMissing.arg(file);
        return loaded;
    case FileService::ReadStatus::Directory:
    case FileService::ReadStatus::Link:
    case FileService::ReadStatus::NotRegular:
    case FileService::ReadStatus::TooLarge:
    case FileService::ReadStatus::Failed: {
        loaded.status = Loaded::Status::Unreadable;
        const QString why = read.status == FileService::ReadStatus::Directory    ? SettingsText::FileIsDirectory
                            : read.status == FileService::ReadStatus::Link       ? SettingsText::FileIsLink
                            : read.status == FileService::ReadStatus::NotRegular ? SettingsText::FileNotRegular
                            : read.status == FileService::ReadStatus::TooLarge   ? SettingsText::FileTooLarge
                                                                                 : SettingsText::FileNotReadable;
        loaded.message = SettingsText::TermListUnreadable.arg(file, why);
        return loaded;
    }
    }
    TermListFormat::Parsed parsed = TermListFormat::parse(read.bytes);
    loaded.list = std::move(parsed.list);
    if (parsed.damage) {
        loaded.status = Loaded::Status::Damaged;
        loaded.message = SettingsText::TermListDamaged.arg(file, QString::number(parsed.damage->line),
                                                           parsed.damage->what);
        return loaded;
    }
    loaded.status = Loaded::Status::Read;
    return loaded;
}

} // namespace TermListFile
