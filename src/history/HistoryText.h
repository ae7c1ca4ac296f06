#pragma once

#include <QString>

// What the history store and the history window tell the user about the file "verlauf.sqlite".
// Each text names the file with its whole path, so that the user finds the file that was left
// alone. The reasons lead with CannotSave when a run could not be kept, with CannotRead when the
// window could not read the file.
namespace HistoryText {

inline const QString CannotSave = QStringLiteral("Verlauf kann nicht gespeichert werden: ");
inline const QString CannotRead = QStringLiteral("Verlauf kann nicht gelesen werden: ");

// A link, a folder, a FIFO or a device stands at the file's name, or at its -wal or -shm name.
inline QString notAFile(const QString &path, const QString &lead = CannotSave)
{
    return lead
           + QStringLiteral("%1 ist keine gewöhnliche Datei, sondern eine Verknüpfung, ein Ordner oder "
                            "etwas anderes; es bleibt, wie es ist.")
                 .arg(path);
}
// The folder takes no new file.
inline QString cannotCreate(const QString &path)
{
    return CannotSave + QStringLiteral("%1 kann nicht angelegt werden.").arg(path);
}
inline QString readOnly(const QString &path)
{
    return CannotSave + QStringLiteral("%1 ist schreibgeschützt.").arg(path);
}
// Another program (a second instance, a database tool) held its lock through every retry.
inline QString locked(const QString &path, const QString &lead = CannotSave)
{
    return lead + QStringLiteral("%1 ist von einem anderen Programm gesperrt.").arg(path);
}
inline QString damaged(const QString &path, const QString &lead = CannotSave)
{
    return lead + QStringLiteral("%1 ist beschädigt oder keine Verlaufsdatenbank.").arg(path);
}
inline QString newer(const QString &path, const QString &lead = CannotSave)
{
    return lead + QStringLiteral("%1 stammt von einer neueren Programmversion.").arg(path);
}
// Any other failure of the disk or the database, with the database's own words.
inline QString writeFailed(const QString &path, const QString &reason)
{
    return CannotSave + QStringLiteral("Fehler beim Schreiben in %1 (%2).").arg(path, reason);
}

// The reading side found the file missing meanwhile, or cannot open it.
inline QString cannotOpen(const QString &path)
{
    return CannotRead + QStringLiteral("%1 kann nicht geöffnet werden.").arg(path);
}
// A file of an older version is upgraded before it is read; one that may not be written stays old.
inline QString olderReadOnly(const QString &path)
{
    return CannotRead
           + QStringLiteral("%1 stammt von einer älteren Programmversion und ist schreibgeschützt, kann also nicht "
                            "umgestellt werden.")
                 .arg(path);
}
inline QString readFailed(const QString &path, const QString &reason)
{
    return CannotRead + QStringLiteral("Fehler beim Lesen von %1 (%2).").arg(path, reason);
}

} // namespace HistoryText
