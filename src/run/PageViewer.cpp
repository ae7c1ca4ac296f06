#include "run/PageViewer.h"

#include "platform/FileService.h"
#include "platform/MsgBox.h"
#include "platform/ProgramFolder.h"
#include "run/RunState.h"
#include "shell/HyperJump.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// The program's folder with the platform's own separator at its end.
QString pageFolder()
{
    QString folder = ProgramFolder::path();
    const QChar separator = QDir::separator();
    if (!folder.endsWith(separator) && !folder.endsWith(QLatin1Char('/')))
        folder += separator;
    return folder;
}

} // namespace

int PageViewer::jobAt(const RunState &state, int row, int col)
{
    int job = 0;
    const int count = std::min(state.JobCount, kJobSlots - 1);
    for (int k = 1; k <= count; ++k) {
        const int engine = state.JobEngine[k];
        if (engine < 0 || engine >= kEngineSlots)
            continue;
        if (state.EngineRow[engine] == row && state.JobPage[k] == col)
            job = k;
    }
    return job;
}

void PageViewer::cellClicked(const RunState &state, int row, int col, QWidget *dialogParent)
{
    const QByteArray &result = state.JobResult(jobAt(state, row, col));
    if (result.size() < kMinimumPageSize) {
        MsgBox::show(dialogParent, result == JobMarker::Waiting ? kPageWaitMessage : kPageUnusableMessage);
        return;
    }

    const QString folder = pageFolder();
    int n = 1;
    while (FileService::exists(folder + QString::number(n) + QStringLiteral(".html")))
        ++n;
    const QString path = folder + QString::number(n) + QStringLiteral(".html");
    if (!FileService::writeAll(path, result)) {
        MsgBox::show(dialogParent, kPageNotSavedMessage);
        return;
    }
    if (!saved.contains(path))
        saved << path;
    HyperJump(QStringLiteral("file://") + QFileInfo(path).absoluteFilePath());
}

void PageViewer::DeleteSavedPages()
{
    // A page the user already removed is simply gone; nothing to report at exit.
    for (const QString &path : std::as_const(saved))
        FileService::remove(path);
    saved.clear();
}
