#pragma once

#include "system/FileService.h"

#include <QString>
#include <QStringList>

#include <vector>

class RunView;
struct RunState;

// Shows the answer behind a result grid cell in the browser, by way of a numbered
// HTML file in the program's folder, and removes those files again at the end.
class PageViewer
{
public:
    // Pages are opened, and messages shown, through view.
    explicit PageViewer(RunView &view);

    // Answers shorter than this many bytes are not worth showing.
    static constexpr int kMinimumPageSize = 101;

    // The job whose cell is at (row, col), or 0 when the cell belongs to no job.
    static int jobAt(const RunState &state, int row, int col);

    // The click on cell (row, col): saves and opens the job's answer, or says why not.
    void cellClicked(const RunState &state, int row, int col);

    // Deletes the pages saved in this program run, and only those.
    void DeleteSavedPages();

    QStringList savedPages() const;

private:
    struct SavedPage {
        QString path;
        FileService::Identity identity;
    };
    RunView &view;
    std::vector<SavedPage> saved;
};
