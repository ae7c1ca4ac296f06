#pragma once

#include <QByteArray>
#include <QString>

// The files of the user's own beside the options file (the engine rows, the list of terms):
// written whole, never through a link, and never over one the user has write-protected.
namespace UserFile {

enum class Saved { Yes, NotAFile, ReadOnly, Failed };
Saved save(const QString &path, const QByteArray &bytes);

} // namespace UserFile
