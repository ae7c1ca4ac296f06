#include "platform/FileService.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace FileService {

bool exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

std::optional<QByteArray> readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return bytes;
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    // Write beside the target and rename, so a failed write never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool remove(const QString &path)
{
    return QFile::remove(path);
}

} // namespace FileService
