#pragma once

#include "model/EngineCatalogue.h"
#include "settings/OptionsFile.h"

#include "settings/UserFile.h"

#include <QString>

struct RunState;

// The user's engine rows beside the options file in "suchmaschinen.ini" (its form:
// EnginesFormat.h). Without the file the built-in rows stand and nothing is written.
namespace EnginesFile {

// The program folder followed directly by "/suchmaschinen.ini".
QString path();

using Saved = UserFile::Saved;
// Replaces the file whole or not at all, never through a link, and never one that is
// write-protected: the user has made it so.
Saved save(const EngineDefinitions &engines);

} // namespace EnginesFile

// Puts what the file holds over the built-in rows into the catalogue (FillEngineCatalogue has
// filled it); without the file nothing changes. A file that is damaged or cannot be read is
// told once, by its path, line and fault, and left as it is. False when no file stands there.
bool LoadEngines(RunState &state, const TellUser &tell);
