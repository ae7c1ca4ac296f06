#pragma once

#include <QString>

// The program's own folder: where the options file and the saved pages live.
namespace ProgramFolder {

// The folder of the executable, as the platform reports it (no trailing separator),
// or the folder a test has set.
QString path();

// Tests point the program at a folder of their own; an empty text restores the default.
void setOverride(const QString &folder);

} // namespace ProgramFolder
