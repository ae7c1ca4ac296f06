#pragma once

#include <QString>

#include <optional>

class RunView;
struct RunState;

// First step of a Start click: checks the term, sets PagesPerEngine and returns the
// encoded query, or nothing when the click is to be abandoned (after telling the user).
std::optional<QString> PrepareRun(RunView &view, RunState &state);

// Builds the grid rows and the page-major job table for the ticked engines.
void BuildJobTable(RunView &view, RunState &state, const QString &encodedQuery);

// Every occurrence of "##query##" replaced, scanning left to right; inserted text is not rescanned.
QString SubstituteQuery(const QString &urlTemplate, const QString &encodedQuery);
