#include "history/HistoryChartModule.h"

#include "history/HistoryChart.h"
#include "history/HistoryChartModuleTesting.h"
#include "history/HistoryWindowText.h"
#include "system/ProgramModule.h"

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
    return ProgramModule::candidates(QStringLiteral(ZLV_CHART_MODULE_FILE), QStringLiteral(ZLV_CHART_MODULE_FOLDER),
                                     fileOverride());
}

Loaded load()
{
    const ProgramModule::Found found = ProgramModule::load(candidates(), QStringLiteral(ZLV_HISTORY_CHART_IID));
    switch (found.problem) {
    case ProgramModule::Found::Problem::Missing:
        return {nullptr, HistoryWindowText::chartModuleMissing(found.fileName, found.folders)};
    case ProgramModule::Found::Problem::OtherVersion:
        return {nullptr, HistoryWindowText::chartModuleOtherVersion(found.shown)};
    case ProgramModule::Found::Problem::Broken:
        return {nullptr, HistoryWindowText::chartModuleBroken(found.shown, found.error)};
    case ProgramModule::Found::Problem::None:
        break;
    }
    auto *maker = qobject_cast<HistoryChartMaker *>(found.root);
    if (!maker)
        return {nullptr, HistoryWindowText::chartModuleOtherVersion(found.shown)};
    return {maker, QString()};
}

} // namespace HistoryChartModule
