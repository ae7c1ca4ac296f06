#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <map>
#include <string>

// The whole file, or nothing when it cannot be read.
QByteArray readFile(const QString &path);
// Writes bytes as the whole file; fails the current test when it cannot.
void writeFile(const QString &path, const QByteArray &bytes);

// Hidden files, links and fifos too: whatever "ls -A" would list.
inline const QDir::Filters kEveryEntry = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden;
// What stands under a name, as the user would see it with "ls -l" and "cat": "nothing",
// "link to <target>", "fifo", "directory of <entries>", "file holding <bytes>", ...
std::string describe(const QString &path);
// Every entry of a folder with what it is.
std::map<std::string, std::string> snapshot(const QString &folder);
