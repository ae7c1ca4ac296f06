#pragma once

#include <string>
#include <string_view>

// What the result rules tell the user, in UTF-8: why a selector does not parse, and how a page
// was read when no result could be taken from it. Positions count characters from 1.
namespace ResultsText {

inline const std::string UnknownLayout = "keine Ergebnisse erkannt – Seitenaufbau unbekannt?";

inline std::string selectorError(std::string_view selector, std::string_view what, std::size_t position)
{
    return "Selektor „" + std::string(selector) + "“: " + std::string(what) + " erwartet an Stelle "
           + std::to_string(position);
}
inline std::string selectorEmpty()
{
    return "Selektor ist leer";
}
inline std::string selectorUnsupported(std::string_view selector, std::string_view what, std::size_t position)
{
    return "Selektor „" + std::string(selector) + "“: „" + std::string(what) + "“ wird nicht unterstützt an Stelle "
           + std::to_string(position);
}

// What selectorError expects.
inline constexpr std::string_view Name = "Name";
inline constexpr std::string_view SimpleSelector = "einfacher Selektor";
inline constexpr std::string_view Selector = "Selektor";
inline constexpr std::string_view CloseBracket = "„]“";
inline constexpr std::string_view CloseParen = "„)“";
inline constexpr std::string_view CloseQuote = "schließendes Anführungszeichen";
inline constexpr std::string_view Value = "Wert";

} // namespace ResultsText
