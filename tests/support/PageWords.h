#pragma once

#include <QString>

// What a green or a grey cell says of a page that holds no result link, after
// "<engine>, Seite <page>: ", for the tests whose pages are plain text.
namespace PageWords {

inline const QString FoundInTheText = QStringLiteral(
    "Adresse gefunden, aber in keinem Ergebnislink\n0 Ergebnisse auf der Seite");
inline const QString NotFoundWithoutLinks = QStringLiteral(
    "Adresse nicht gefunden\nkeine Ergebnislinks erkannt – vielleicht keine Ergebnisseite (Sperre oder Zustimmungsseite?)");

} // namespace PageWords
