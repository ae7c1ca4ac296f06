#include "system/ProgramFolder.h"

#include "system/ProgramFolderTesting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

const QString kFolderName = QStringLiteral("zelvano-tavolin");

QString &overrideFolder()
{
    static QString folder;
    return folder;
}

QString &overridePreset()
{
    static QString folder;
    return folder;
}

bool isFolder(const QByteArray &native)
{
    struct stat info = {};
    return ::stat(native.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

// HOME as the user set it; without one, the home folder the user database names.
QString homeFolder()
{
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty())
        return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr)
        return QFile::decodeName(found->pw_dir);
    return QString();
}

struct Decision {
    QString folder;
    QString preset;
};

Decision decide()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QString folder = ProgramFolder::choose(programFolder, ProgramFolder::takesFile(programFolder),
                                                 qEnvironmentVariable("XDG_DATA_HOME"), homeFolder(),
                                                 ProgramFolder::makeUserFolder);
    return {folder, folder == programFolder ? QString() : programFolder};
}

const Decision &decided()
{
    // Probing touches the disk and may create a folder: once per run is enough.
    static const Decision decision = decide();
    return decision;
}

} // namespace

namespace ProgramFolder {

QString path()
{
    if (!overrideFolder().isEmpty())
        return overrideFolder();
    return decided().folder;
}

QString presetFolder()
{
    if (!overrideFolder().isEmpty())
        return overridePreset();
    return decided().preset;
}

QString shownPath(const QString &folder, const QString &home)
{
    const QString base = QDir::cleanPath(home);
    if (!QDir::isAbsolutePath(base) || base == QStringLiteral("/"))
        return folder;
    if (folder == base)
        return QStringLiteral("~");
    if (folder.startsWith(base + QLatin1Char('/')))
        return QLatin1Char('~') + folder.mid(base.size());
    return folder;
}

QString setOverride(const QString &folder)
{
    return std::exchange(overrideFolder(), folder);
}

QString setPresetOverride(const QString &folder)
{
    return std::exchange(overridePreset(), folder);
}

QString userFolder(const QString &xdgDataHome, const QString &home)
{
    if (QDir::isAbsolutePath(xdgDataHome))
        return QDir::cleanPath(xdgDataHome + QLatin1Char('/') + kFolderName);
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.local/share/") + kFolderName);
    return QString();
}

QString choose(const QString &programFolder, bool programFolderTakesFile, const QString &xdgDataHome,
               const QString &home, const std::function<bool(const QString &)> &userFolderReady)
{
    if (programFolderTakesFile)
        return programFolder;
    const QString user = userFolder(xdgDataHome, home);
    if (!user.isEmpty() && userFolderReady(user))
        return user;
    return programFolder;
}

bool takesFile(const QString &folder)
{
    const QString stem = folder + QStringLiteral("/.zelvano-probe-%1-").arg(QCoreApplication::applicationPid());
    for (int attempt = 0; attempt < 8; ++attempt) {
        const QByteArray name = QFile::encodeName(stem + QString::number(QRandomGenerator::global()->generate64(), 16));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.constData());
            return true;
        }
        // Only a name someone else holds is worth another try.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool makeUserFolder(const QString &folder)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(folder));
    if (native.isEmpty() || native[0] != '/')
        return false;
    for (qsizetype slash = native.indexOf('/', 1);; slash = native.indexOf('/', slash + 1)) {
        const QByteArray part = slash < 0 ? native : native.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash < 0)
            break;
    }
    return isFolder(native) && takesFile(folder);
}

} // namespace ProgramFolder
