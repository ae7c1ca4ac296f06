#pragma once

#include <QString>
#include <QStringList>

// Why one of the program's modules could not be loaded, without a closing period: the cells of
// https:// jobs say it after "HTTPS nicht verfügbar: ", the history window after "Verlaufsdiagramm
// nicht verfügbar: ".
namespace ProgramModuleText {

inline QString missing(const QString &file, const QStringList &folders)
{
    return QStringLiteral("%1 wurde nicht gefunden (gesucht in %2)").arg(file, folders.join(QStringLiteral(", ")));
}
inline QString broken(const QString &file, const QString &reason)
{
    return QStringLiteral("%1 lässt sich nicht laden (%2)").arg(file, reason);
}
inline QString otherVersion(const QString &file)
{
    return QStringLiteral("%1 gehört zu einer anderen Version des Programms").arg(file);
}

} // namespace ProgramModuleText
