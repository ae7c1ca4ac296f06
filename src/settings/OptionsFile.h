#pragma once

#include "settings/OptionsFormat.h"

#include <QString>

#include <cstdint>
#include <functional>

struct RunState;

// The settings beside the program in "optionen.ini" (its form: OptionsFormat.h).
namespace OptionsFile {

// The program folder followed directly by "/optionen.ini".
QString path();

// Replaces the file; false when it cannot be created or written, or when anything but a
// plain file (a link, a folder, a FIFO, a device) stands at its name.
bool save(std::int32_t sockTimeOut, const QString &proxyServer, const QString &proxyPort,
          AddressScope matchScope = AddressScope::DomainWithSubdomains);

} // namespace OptionsFile

// Shows the user a message; the window decides how.
using TellUser = std::function<void(const QString &text)>;

// Sets the defaults, then takes what the options file holds; without a file, tells the
// user and creates one with the defaults. A file that cannot be read, and anything but a
// plain file at its name, is reported the same way and left as it is. While the per-user
// folder holds no file, a preset beside the executable (ProgramFolder::presetFolder) is read
// in its place; saving then creates the per-user file.
void LoadOptions(RunState &state, const TellUser &tell);
