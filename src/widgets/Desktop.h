#pragma once

#include <QString>
#include <QStringList>

// The desktop shell: opening an address with the user's default program and starting
// another program. Tests install handlers that record the calls instead (DesktopTesting.h).
namespace Desktop {

// Hands the address to the desktop exactly as given. Returns a shell-style result code:
// above 32 when the desktop accepted it, 32 or less when not.
int shellOpen(const QString &url);
// Opens exactly the local file at path, whatever characters its folders' names hold;
// the result code as for shellOpen.
int openFile(const QString &path);

// Starts program as a separate process without waiting for it; false when it cannot start.
bool startProgram(const QString &program);

} // namespace Desktop
