#include "settings/UserFile.h"

#include "system/FileService.h"

namespace UserFile {

Saved save(const QString &path, const QByteArray &bytes)
{
    if (FileService::isWriteProtected(path))
        return Saved::ReadOnly;
    switch (FileService::replaceRegular(path, bytes)) {
    case FileService::Replaced::Yes:
        return Saved::Yes;
    case FileService::Replaced::NotAFile:
        return Saved::NotAFile;
    case FileService::Replaced::Failed:
        break;
    }
    return Saved::Failed;
}

} // namespace UserFile
