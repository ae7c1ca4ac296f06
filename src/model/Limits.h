#pragma once

#include <QtGlobal>

// The fixed sizes of the run's tables; every table is indexed from 1 and index 0 stays empty.
constexpr int kEngineCount = 8;   // engines that take part in runs
constexpr int kEngineSlots = 21;  // catalogue rows 0..20
constexpr int kCatalogueRows = 7; // row 1 name, rows 2..6 page templates
constexpr int kJobSlots = 101;    // jobs 1..100
constexpr int kFetchSlots = 3;
constexpr int kMaxPages = 5;
// Competitors' addresses read from a run's pages beside the user's own.
constexpr int kMaxRivals = 5;

// An answer larger than this is no result page; its job fails instead of eating memory.
constexpr qsizetype kMaxAnswerBytes = qsizetype(64) * 1024 * 1024;
// All answers a run holds at once, complete and arriving; the one that would pass it fails.
constexpr qsizetype kMaxRunAnswerBytes = qsizetype(512) * 1024 * 1024;
