#include "system/ProgramModule.h"

#include "system/ProgramModuleText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <algorithm>

namespace ProgramModule {

QStringList candidates(const QString &file, const QString &folder, const QString &override)
{
    if (!override.isEmpty())
        return {QFileInfo(override).absoluteFilePath()};
    const QString beside = QCoreApplication::applicationDirPath();
    return {beside + QLatin1Char('/') + file,
            QDir::cleanPath(beside + QLatin1Char('/') + folder + QLatin1Char('/') + file)};
}

Found load(const QStringList &files, const QString &iid)
{
    Found found;
    const auto file = std::find_if(files.begin(), files.end(),
                                   [](const QString &one) { return QFileInfo(one).isFile(); });
    if (file == files.end()) {
        found.problem = Found::Problem::Missing;
        found.fileName = QFileInfo(files.value(0)).fileName();
        for (const QString &one : files)
            found.folders << QDir::toNativeSeparators(QFileInfo(one).absolutePath());
        return found;
    }
    found.shown = QDir::toNativeSeparators(*file);
    // Always a whole path: a bare name would send Qt through its plugin folders.
    QPluginLoader loader(*file);
    // The interface's name stands in the file's data: a module of another build is refused
    // before any of its code runs.
    const QString named = loader.metaData().value(QStringLiteral("IID")).toString();
    if (!named.isEmpty() && named != iid) {
        found.problem = Found::Problem::OtherVersion;
        return found;
    }
    found.root = loader.instance();
    if (found.root == nullptr) {
        found.problem = Found::Problem::Broken;
        found.error = loader.errorString();
    }
    return found;
}

QString whyNotLoaded(const Found &found)
{
    switch (found.problem) {
    case Found::Problem::Missing:
        return ProgramModuleText::missing(found.fileName, found.folders);
    case Found::Problem::Broken:
        return ProgramModuleText::broken(found.shown, found.error);
    case Found::Problem::OtherVersion:
    case Found::Problem::None:
        break;
    }
    return ProgramModuleText::otherVersion(found.shown);
}

} // namespace ProgramModule
