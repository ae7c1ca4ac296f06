#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class RunView;
struct RunState;

// First step of a Start click: checks the term, sets PagesPerEngine and returns the
// encoded query, or nothing when the click is to be abandoned (after telling the user).
std::optional<QString> PrepareRun(RunView &view, RunState &state);

// Builds the page-major job table for the ticked engines and returns the names of the
// grid's rows, one per ticked engine, in the order of EngineRow.
QStringList BuildJobTable(const RunView &view, RunState &state, const QString &encodedQuery);

// Every occurrence of "##query##" replaced, scanning left to right; inserted text is not rescanned.
QString substituteQuery(const QString &urlTemplate, const QString &encodedQuery);
