#pragma once

#include "settings/TermListFormat.h"

#include "settings/UserFile.h"

#include <QString>

// The list of terms and addresses beside the options file in "begriffsliste.txt" (its form:
// TermListFormat.h). It is read when the dialog opens and by the run without the window.
namespace TermListFile {

// The program folder followed directly by "/begriffsliste.txt".
QString path();

using Saved = UserFile::Saved;
// Replaces the file whole or not at all, never through a link, and never one that is
// write-protected: the user has made it so.
Saved save(const TermList &list);
// The message for a list that was not saved; empty for Yes.
QString savedMessage(Saved saved);

struct Loaded {
    enum class Status { Read, Missing, Unreadable, Damaged };
    Status status = Status::Missing;
    TermList list;   // what was read before a fault
    QString message; // for Unreadable, Damaged and Missing, naming the file
};
// Reads the list at file; a link, a folder, a FIFO or a device there is neither followed nor
// opened.
Loaded load(const QString &file);

} // namespace TermListFile
