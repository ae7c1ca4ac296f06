#pragma once

#include "shell/HeadlessRun.h"

// The run without the window of a list of terms: "zelvano-tavolin --lauf --liste DATEI", or
// "--lauf" alone for begriffsliste.txt beside the options file.
namespace HeadlessList {

// Runs every term of the list one after another, each as one run of HeadlessRun::runTerm for
// the list's own address, with the list's pause between two terms; before each term's lines a
// line names it (not for --csv). 0 when every engine answered in every run, 1 when some did not, 2 when the
// list is missing or damaged, or a run could not begin or be kept (the list ends there).
int run(const HeadlessRun::Arguments &arguments);

} // namespace HeadlessList
