#include "system/FileService.h"

#include "system/FileServiceTesting.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <limits>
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

// Reads until the end or until more than limit bytes have come.
bool readUpTo(int fd, qsizetype limit, QByteArray &out)
{
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (got == 0)
            return true;
        out.append(buffer, static_cast<qsizetype>(got));
        if (out.size() > limit)
            return true;
    }
}

bool closeFd(int fd)
{
    return ::close(fd) == 0;
}

int openRetrying(const QByteArray &name, int flags, mode_t mode = 0)
{
    int fd = -1;
    do {
        fd = ::open(name.constData(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

} // namespace

namespace FileService {

bool exists(const QString &path)
{
    return QFileInfo(path).isFile();
}

std::optional<QByteArray> readAll(const QString &path)
{
    RegularRead read = readRegular(path, std::numeric_limits<qsizetype>::max());
    if (read.status != ReadStatus::Read)
        return std::nullopt;
    return std::move(read.bytes);
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    return replaceRegular(path, bytes) == Replaced::Yes;
}

bool remove(const QString &path)
{
    return QFile::remove(path);
}

RegularRead readRegular(const QString &path, qsizetype maxBytes)
{
    RegularRead result;
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // Non-blocking, so that a pipe under the name does not hold the program at its open.
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A folder on the way that is a file holds no file either.
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        result.status = missing ? ReadStatus::Missing : errno == ELOOP ? ReadStatus::Link : ReadStatus::Failed;
        return result;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0) {
        closeFd(fd);
        return result;
    }
    if (S_ISDIR(info.st_mode)) {
        result.status = ReadStatus::Directory;
    } else if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::NotRegular;
    } else if (info.st_size > maxBytes) {
        result.status = ReadStatus::TooLarge;
    } else if (!readUpTo(fd, maxBytes, result.bytes)) {
        result.status = ReadStatus::Failed;
        result.bytes.clear();
    } else if (result.bytes.size() > maxBytes) {
        result.status = ReadStatus::TooLarge;
        result.bytes.clear();
    } else {
        result.status = ReadStatus::Read;
    }
    closeFd(fd);
    return result;
}

bool isWriteProtected(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    // Only a plain file is opened: a device or a FIFO may act on an open.
    struct stat info = {};
    if (::lstat(name.constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // Opened for writing without truncating; O_NONBLOCK keeps a FIFO that took the name meanwhile
    // from holding us.
    const int fd = openRetrying(name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        closeFd(fd);
        return false;
    }
    return errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY;
}

Replaced replaceRegular(const QString &path, const QByteArray &bytes)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat old = {};
    const bool hadFile = ::lstat(name.constData(), &old) == 0;
    if (hadFile && !S_ISREG(old.st_mode))
        return Replaced::NotAFile;
    if (!hadFile && errno != ENOENT)
        return Replaced::Failed;

    // A name of our own beside the target, created exclusively: nothing that stands there is reused.
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temporary = name + ".neu-" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        do {
            fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST)
            return Replaced::Failed;
    }
    if (fd < 0)
        return Replaced::Failed;

    bool ok = writeFully(fd, bytes);
    if (ok && hadFile)
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    // The data reaches the disk before the name does, so a crash leaves the old file or the new one.
    ok = ok && ::fsync(fd) == 0;
    ok = closeFd(fd) && ok;
    Replaced result = Replaced::Failed;
    if (ok) {
        struct stat now = {};
        if (::lstat(name.constData(), &now) == 0 && !S_ISREG(now.st_mode))
            result = Replaced::NotAFile; // something took the name meanwhile
        else if (::rename(temporary.constData(), name.constData()) == 0)
            result = Replaced::Yes;
    }
    if (result != Replaced::Yes) {
        ::unlink(temporary.constData());
        return result;
    }
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        closeFd(dir);
    }
    return Replaced::Yes;
}

Kind kindAt(const QString &path)
{
    struct stat info = {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0)
        return S_ISREG(info.st_mode) ? Kind::PlainFile : Kind::Other;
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
    if (beforeCreate())
        beforeCreate()(path);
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
