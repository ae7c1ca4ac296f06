#pragma once

#include <QString>

class RunDriver;
class RunView;
struct RunState;

inline const QString kUpdateInfoPath = QStringLiteral("dadazozevuv.udi");

// "http://" + maker host + "/software/", where a newer version can be downloaded.
QString downloadPageAddress();

// Asks the maker's server for the current version on fetch slot 1 (job 1) and, when it
// names another version, offers the download page. Sets UpdateChecked once a usable
// reply came; leaves JobResult(1) empty.
void CheckForUpdate(RunView &view, RunState &state, RunDriver &driver);
