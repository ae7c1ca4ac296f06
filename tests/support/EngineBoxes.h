#pragma once

#include <QString>

#include <array>

// The object names of the main window's eight engine check boxes, engine 1 first.
inline constexpr std::array<const char *, 8> kEngineBoxNames = {
    "chkAltavistade", "chkGooglede", "chkFireballde", "chkInfoseekde",
    "chkExcitede",    "chkLycosde",  "chkHotbotde",   "chkAbacho",
};

// The check box of engine (1..8).
inline QString engineBoxName(int engine)
{
    return QString::fromLatin1(kEngineBoxNames[static_cast<std::size_t>(engine - 1)]);
}
