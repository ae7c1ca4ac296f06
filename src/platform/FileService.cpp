#include "platform/FileService.h"

#include "platform/FileServiceTesting.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

FileService::BeforeCreateHook &beforeCreate()
{
    static FileService::BeforeCreateHook hook;
    return hook;
}

FileService::Identity identityOf(const struct stat &info)
{
    FileService::Identity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::int64_t>(info.st_size);
    identity.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000
                          + static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    return identity;
}

bool sameFile(const FileService::Identity &a, const FileService::Identity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

bool writeFully(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (written == 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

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

Entry entryAt(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return Entry::Taken;
    return errno == ENOENT ? Entry::None : Entry::Unknown;
}

Created createNew(const QString &path, const QByteArray &bytes, Identity &identity)
{
    if (beforeCreate())
        beforeCreate()(path);
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? Created::NameTaken : Created::Failed;

    struct stat created = {};
    const bool statted = ::fstat(fd, &created) == 0;
    const bool written = writeFully(fd, bytes);
    struct stat finished = {};
    const bool complete = written && ::fstat(fd, &finished) == 0;
    const bool closed = ::close(fd) == 0;
    if (complete && closed) {
        identity = identityOf(finished);
        return Created::Yes;
    }
    // Take away what this call made, but only while the name still leads to it.
    struct stat now = {};
    if (statted && ::lstat(name.constData(), &now) == 0 && S_ISREG(now.st_mode) && now.st_dev == created.st_dev
        && now.st_ino == created.st_ino)
        ::unlink(name.constData());
    return Created::Failed;
}

BeforeCreateHook setBeforeCreateHook(BeforeCreateHook hook)
{
    return std::exchange(beforeCreate(), std::move(hook));
}

bool removeCreated(const QString &path, const Identity &identity)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat now = {};
    if (::lstat(name.constData(), &now) != 0 || !S_ISREG(now.st_mode) || !sameFile(identityOf(now), identity))
        return false;
    return ::unlink(name.constData()) == 0;
}

} // namespace FileService
