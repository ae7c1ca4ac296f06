#pragma once

#include <QString>

#include <functional>

// The program's own folder: where the options file and the saved pages live. That is the
// executable's folder when it takes a file; installed where the user may not write, it is
// a folder of the user's own instead, as old programs in a read-only folder were redirected.
namespace ProgramFolder {

// The folder in use (no trailing separator), or the folder a test has set
// (ProgramFolderTesting.h). Decided once per program run; the per-user folder is created by
// the first call that needs it.
QString path();

// The executable's folder while a per-user folder stands in for it, where an administrator
// may have put an options file for every user; empty while the program folder is the
// executable's own. With a test's folder set (ProgramFolderTesting.h), the test's preset folder.
QString presetFolder();

// The folder as the user reads it: the home folder at its start written as "~".
QString shownPath(const QString &folder, const QString &home);

// "$XDG_DATA_HOME/zelvano-tavolin", or "<home>/.local/share/zelvano-tavolin" when
// XDG_DATA_HOME is unset, empty or relative; empty when home is no absolute path either.
QString userFolder(const QString &xdgDataHome, const QString &home);

// The decision, kept apart from the file system: the program folder when it takes a file;
// otherwise the per-user folder when userFolderReady (asked only then) says it exists or was
// created and takes a file; otherwise the program folder again, where the program runs on
// the defaults and reports that it cannot store them.
QString choose(const QString &programFolder, bool programFolderTakesFile, const QString &xdgDataHome,
               const QString &home, const std::function<bool(const QString &)> &userFolderReady);

// Whether a file can be created in folder, found by creating a uniquely named file
// exclusively and removing it again; asking access() would say yes to root on a read-only mount.
bool takesFile(const QString &folder);

// Creates folder with its missing parents, each with mode 0700; true when folder is then a
// folder that takes a file.
bool makeUserFolder(const QString &folder);

} // namespace ProgramFolder
