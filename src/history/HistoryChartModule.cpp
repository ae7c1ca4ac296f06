#include "history/HistoryChartModule.h"

#include "history/HistoryChart.h"
#include "history/HistoryChartModuleTesting.h"
#include "history/HistoryWindowText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

#include <algorithm>
#include <utility>

namespace HistoryChartModule {

namespace {

QString &fileOverride()
{
    static QString file;
    return file;
}

} // namespace

QString setFileOverride(const QString &file)
{
    return std::exchange(fileOverride(), file);
}

QStringList candidates()
{
    if (!fileOverride().isEmpty())
        return {QFileInfo(fileOverride()).absoluteFilePath()};
    const QString beside = QCoreApplication::applicationDirPath();
    const QString name = QStringLiteral(ZLV_CHART_MODULE_FILE);
    return {beside + QLatin1Char('/') + name,
            QDir::cleanPath(beside + QStringLiteral("/" ZLV_CHART_MODULE_FOLDER "/") + name)};
}

Loaded load()
{
    const QStringList files = candidates();
    const auto found = std::find_if(files.begin(), files.end(),
                                    [](const QString &file) { return QFileInfo(file).isFile(); });
    if (found == files.end()) {
        QStringList folders;
        for (const QString &file : files)
            folders << QDir::toNativeSeparators(QFileInfo(file).absolutePath());
        return {nullptr, HistoryWindowText::chartModuleMissing(QFileInfo(files.value(0)).fileName(), folders)};
    }
    const QString shown = QDir::toNativeSeparators(*found);
    // Always a whole path: a bare name would send Qt through its plugin folders.
    QPluginLoader loader(*found);
    // The interface's name stands in the file's data: a module of another build is refused
    // before any of its code runs.
    const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
    if (!iid.isEmpty() && iid != QLatin1String(ZLV_HISTORY_CHART_IID))
        return {nullptr, HistoryWindowText::chartModuleOtherVersion(shown)};
    QObject *root = loader.instance();
    if (!root)
        return {nullptr, HistoryWindowText::chartModuleBroken(shown, loader.errorString())};
    auto *maker = qobject_cast<HistoryChartMaker *>(root);
    if (!maker)
        return {nullptr, HistoryWindowText::chartModuleOtherVersion(shown)};
    return {maker, QString()};
}

} // namespace HistoryChartModule
