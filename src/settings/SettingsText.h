#pragma once

#include <QString>

// What the options file and the settings dialog tell the user.
namespace SettingsText {

inline const QString LoadFailed = QStringLiteral("Konnte Optionen nicht laden. Es werden die Standardwerte verwendet.");
inline const QString SaveFailed = QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.");
inline const QString DialogTitle = QStringLiteral("Tavolin Einstellungen");

} // namespace SettingsText
