#pragma once

#include "model/EngineCatalogue.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The form of "suchmaschinen.ini", which users and scripts may write too: UTF-8 text, LF or
// CR LF; lines beginning with "#" or ";" and empty lines are comments; a section
// "[Suchmaschine N]" (N 1..8) per engine row with the keys "Name=", "Zeichensatz="
// ("Windows-1252" or "UTF-8") and "Seite1=" to "Seite5=", and the row's own result rule in
// "Ergebnis=" (the result link), "Auslassen=" (blocks that are no results) and "KeineErgebnisse="
// (what marks a page without results), CSS selectors of results/Selector.h's subset, an empty one
// being none; a value runs literally to the end of its line. Text in, text out.
namespace EnginesFormat {

constexpr qsizetype kMaxFileBytes = 64 * 1024;
constexpr qsizetype kMaxLineBytes = 2048; // without the line end
constexpr qsizetype kMaxNameLength = 100;
constexpr qsizetype kMaxAddressLength = 2000;
// In UTF-16 units: even in three-byte characters the longest key's line stays within kMaxLineBytes.
constexpr qsizetype kMaxSelectorLength = 500;

// What is wrong with a value, or nothing when it is right. The texts are SettingsText's.
std::optional<QString> nameProblem(const QString &name);
std::optional<QString> addressProblem(const QString &address);
// An empty selector is none, and right.
std::optional<QString> selectorProblem(const QString &selector);

// "Windows-1252" or "UTF-8"; the built-in rows' CodePageText is written as Windows-1252.
QString charsetName(TermCharset charset);

// A line the reader could not take, and why.
struct Damage {
    int line = 0; // from 1
    QString what;
};

struct ParsedEngines {
    EngineDefinitions engines;    // the defaults wherever the file says nothing usable
    std::optional<Damage> damage; // the first line that could not be read
};

// Takes every usable line of the file over the given rows; a row without a section, a key
// left out and a line that cannot be read keep the default.
ParsedEngines parseEngines(const QByteArray &bytes, const EngineDefinitions &defaults);

// The whole file as the program writes it: a comment, then every row with every key, LF line
// ends; the keys of the result rule only where the row sets them.
QByteArray serializeEngines(const EngineDefinitions &engines);

} // namespace EnginesFormat
