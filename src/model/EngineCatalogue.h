#pragma once

#include "model/EngineRule.h"
#include "model/Limits.h"
#include "model/TermCharset.h"

#include <QString>

#include <array>

struct RunState;

// One engine row: the name its check box, its grid row and its cells' tool tips show, how
// it wants the term, and the addresses of its result pages 1..5 with "##query##" where the
// term goes.
struct EngineDefinition {
    QString name;
    TermCharset charset = TermCharset::CodePageText;
    std::array<QString, kMaxPages> pages;
    // The row's own result rule, from its keys in the engines file.
    EngineRuleText rule;
};

// Engines 1..8 at indices 0..7.
using EngineDefinitions = std::array<EngineDefinition, kEngineCount>;

// The eight rows the program comes with.
EngineDefinitions builtInEngines();

// The dialog and the file know two character sets and show a built-in row's own way as
// Windows-1252. A row they give back as the built-in row of its number (its name, every
// address) with Windows-1252 is that built-in row again: its terms go out as they always did,
// letters beyond ASCII unescaped.
EngineDefinitions withBuiltInWayKept(EngineDefinitions engines);

// The name of built-in engine e (1..8), as its check box shows it.
QString builtInEngineName(int e);

// Writes the display names and page templates of engines 1..8 and empties engines 9..12. The
// built-in rows are read as they always were: no result rule.
void FillEngineCatalogue(RunState &state);
// The same with the given rows (the user's engines) in place of the built-in ones; their pages
// are read with the result rule of their host and their own rule's parts.
void FillEngineCatalogue(RunState &state, const EngineDefinitions &engines);

// The rows the catalogue holds now.
EngineDefinitions catalogueEngines(const RunState &state);
