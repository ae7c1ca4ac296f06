#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text-file service: whole files as bytes, so that what is written is exactly
// what the caller gives (the callers choose line ends and code page).
namespace FileService {

bool exists(const QString &path);
// The file's bytes, or nothing when it cannot be opened or read.
std::optional<QByteArray> readAll(const QString &path);
// Creates the file anew (replacing one of that name) and writes bytes; false on any failure.
bool writeAll(const QString &path, const QByteArray &bytes);
bool remove(const QString &path);

} // namespace FileService
