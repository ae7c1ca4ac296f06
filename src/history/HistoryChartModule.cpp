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
    auto *maker = qobject_cast<HistoryChartMaker *>(found.root);
    if (!maker)
        return {nullptr, ProgramModule::whyNotLoaded(found) + QLatin1Char('.')};
    return {maker, QString()};
}

} // namespace HistoryChartModule
