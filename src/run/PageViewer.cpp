#include "run/PageViewer.h"

#include "model/RunState.h"
#include "run/RunText.h"
#include "run/RunView.h"
#include "system/FileService.h"
#include "system/ProgramFolder.h"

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

PageViewer::PageViewer(RunView &runView)
    : view(runView)
{
}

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

void PageViewer::cellClicked(const RunState &state, int row, int col)
{
    const QByteArray &result = state.JobResult(jobAt(state, row, col));
    if (result.size() < kMinimumPageSize) {
        view.showMessage(result == JobMarker::Waiting ? RunText::PageWait : RunText::PageUnusable);
        return;
    }

    const QString folder = pageFolder();
    for (int n = 1;; ++n) {
        // Any entry at all takes a number: a user's file, a link (dangling or not), a
        // directory, a device. The page is only ever a new file of its own.
        const QString path = folder + QString::number(n) + QStringLiteral(".html");
        const FileService::Entry entry = FileService::entryAt(path);
        if (entry == FileService::Entry::Taken)
            continue;
        FileService::Identity identity;
        const FileService::Created created = entry == FileService::Entry::None
                                                 ? FileService::createNew(path, result, identity)
                                                 : FileService::Created::Failed;
        if (created == FileService::Created::NameTaken)
            continue; // someone took the name in the meantime
        if (created == FileService::Created::Failed) {
            view.showMessage(RunText::PageNotSaved);
            return;
        }
        saved.push_back({path, identity});
        view.openFile(QFileInfo(path).absoluteFilePath());
        return;
    }
}

QStringList PageViewer::savedPages() const
{
    QStringList paths;
    for (const SavedPage &page : saved)
        paths << page.path;
    return paths;
}

void PageViewer::DeleteSavedPages()
{
    // Only a page that is still the file this run wrote goes; whatever the user put in
    // its place since, or a page the user already removed, is left as it is.
    for (const SavedPage &page : saved)
        FileService::removeCreated(page.path, page.identity);
    saved.clear();
}
