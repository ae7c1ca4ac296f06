#include "platform/FileService.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Seconds and nanoseconds become one number: 2 s and 5 ns give 2000000005.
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

// Device and inode alone would not do, since a file system may give a deleted file's inode to a
// new one; size and time tell the two apart.
bool sameFile(const FileService::Identity &a, const FileService::Identity &b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size && a.modifiedNs == b.modifiedNs;
}

// One write may take only part of the data: if 4096 of 10000 bytes go out, the loop continues with
// the remaining 5904. Empty input succeeds without a call.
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
        // No progress and no error: going on could loop forever.
        if (written == 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

int openRetrying(const QByteArray &name, int flags, mode_t mode = 0)
{
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

std::optional<QByteArray> readFully(int fd)
{
    QByteArray bytes;
    char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            return bytes;
        bytes.append(chunk, got);
    }
}

} // namespace

namespace FileService {

bool exists(const QString &path)
{
    // QFileInfo follows links, so a link to a file counts as existing here, while readAll gives
    // nothing for it.
    return QFileInfo(path).isFile();
}

std::optional<QByteArray> readAll(const QString &path)
{
    // O_NONBLOCK: should a FIFO take the file's place after all, opening it must not wait for
    // a writer; the type is checked on what was opened.
    const int fd = openRetrying(QFile::encodeName(path), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    std::optional<QByteArray> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        bytes = readFully(fd);
    ::close(fd);
    return bytes;
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat old = {};
    const bool replacing = ::lstat(name.constData(), &old) == 0;
    if (replacing ? !S_ISREG(old.st_mode) : errno != ENOENT)
        return false;

    // Write beside the target and rename, so a failed write never leaves half a file.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = name + '.' + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        fd = openRetrying(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool done = (!replacing || ::fchmod(fd, old.st_mode & 07777) == 0) && writeFully(fd, bytes) && ::fsync(fd) == 0;
    done = ::close(fd) == 0 && done;
    // Looked at again just before the rename: what took the name meanwhile is left alone too.
    struct stat now = {};
    if (done)
        done = ::lstat(name.constData(), &now) == 0 ? S_ISREG(now.st_mode) : errno == ENOENT;
    if (done)
        done = ::rename(temporary.constData(), name.constData()) == 0;
    if (!done)
        ::unlink(temporary.constData());
    return done;
}

bool remove(const QString &path)
{
    return QFile::remove(path);
}

Kind kindAt(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISREG(info.st_mode) ? Kind::PlainFile : Kind::Other;
    // Only ENOENT proves the name free. A path that leads through a file gives ENOTDIR and so
    // Unknown.
    return errno == ENOENT ? Kind::None : Kind::Unknown;
}

Entry entryAt(const QString &path)
{
    switch (kindAt(path)) {
    case Kind::None:
        return Entry::None;
    case Kind::Unknown:
        return Entry::Unknown;
    case Kind::PlainFile:
    case Kind::Other:
        break;
    }
    return Entry::Taken;
}

Created createNew(const QString &path, const QByteArray &bytes, Identity &identity)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = openRetrying(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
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

bool removeCreated(const QString &path, const Identity &identity)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat now = {};
    // Size and time count too, so a file that was written to after its creation is kept.
    if (::lstat(name.constData(), &now) != 0 || !S_ISREG(now.st_mode) || !sameFile(identityOf(now), identity))
        return false;
    return ::unlink(name.constData()) == 0;
}

} // namespace FileService
