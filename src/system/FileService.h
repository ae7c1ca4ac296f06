#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

// The text-file service: whole files as bytes, so that what is written is exactly
// what the caller gives (the callers choose line ends and code page).
namespace FileService {

bool exists(const QString &path);
// The bytes of the plain file at path, or nothing when it cannot be opened or read, or when
// a link (of any kind), a folder, a FIFO or a device stands there: none of them is followed
// or opened, so a FIFO never blocks the caller.
std::optional<QByteArray> readAll(const QString &path);
// Replaces the plain file at path safely, or creates it: written beside it, then renamed over
// it, keeping the old file's mode. False on any failure, and at once, writing nothing, when
// anything but a plain file stands at path: a link is never written through, and a FIFO,
// a device or a folder is never replaced.
bool writeAll(const QString &path, const QByteArray &bytes);
bool remove(const QString &path);

// A file read only when it is a regular file of its own: a link is never followed.
enum class ReadStatus { Read, Missing, Link, Directory, NotRegular, TooLarge, Failed };
struct RegularRead {
    ReadStatus status = ReadStatus::Failed;
    QByteArray bytes; // when Read
};
// Reads path whole when it holds at most maxBytes.
RegularRead readRegular(const QString &path, qsizetype maxBytes);

// Whether the file at path refuses to be written, asked of the file itself: its mode, its
// access list or a read-only mount say no (root passes the mode, as everywhere). Nothing at
// path, a link and anything else that is no plain file are not refused here.
bool isWriteProtected(const QString &path);

enum class Replaced { Yes, NotAFile, Failed };
// Replaces path whole or not at all: the bytes go into a new file beside it, which is then
// renamed over it, so a reader sees the old file or the new one. A link, a folder or anything
// else that is no regular file stands under the name is left alone (NotAFile). A file that
// was there keeps its permissions.
Replaced replaceRegular(const QString &path, const QByteArray &bytes);

// What stands under a name, the name itself and not what a link leads to: nothing at all,
// a plain file, anything else (a link, even a dangling one, a folder, a FIFO, a device),
// or the folder cannot be looked into.
enum class Kind { None, PlainFile, Other, Unknown };
Kind kindAt(const QString &path);

// The same seen from a new file's side: nothing at all, some entry, or the folder cannot be
// looked into.
enum class Entry { None, Taken, Unknown };
Entry entryAt(const QString &path);

// Which file a new file is: kept at creation, so that a later removal can tell the file
// from one that has replaced it since.
struct Identity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
};

enum class Created { Yes, NameTaken, Failed };
// Creates a new regular file and writes bytes into it: never through a link, never over
// an entry that is already there (NameTaken). A failed write removes the half-written
// file again. The bytes are left to the system's cache: nothing waits for the disk.
Created createNew(const QString &path, const QByteArray &bytes, Identity &identity);

// Removes path only while it is still the very file identity describes; anything that
// stands there instead (a link, another file) is left alone. True when it was removed.
bool removeCreated(const QString &path, const Identity &identity);

} // namespace FileService
