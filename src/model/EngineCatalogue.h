#pragma once

#include <QString>

struct RunState;

// The name of built-in engine e (1..8), as its check box shows it.
QString builtInEngineName(int e);

// Writes the display names and page templates of engines 1..8 and empties engines 9..12.
void FillEngineCatalogue(RunState &state);
