#pragma once

#include "system/ProgramFolder.h"

#include <QString>

// For tests only: a folder of the test's own in place of the program folder.
namespace ProgramFolder {

// An empty text restores the default. Returns the folder it replaces, so that a guard can
// put that one back.
QString setOverride(const QString &folder);

// What presetFolder() answers while a test's folder is set; empty (the default) for none.
// Returns the folder it replaces.
QString setPresetOverride(const QString &folder);

} // namespace ProgramFolder
