#pragma once

#include <QString>

// Hands an address or a "file://" path to the desktop shell to open with the user's
// default program; returns the shell's result code, which no caller needs to read.
int HyperJump(const QString &url);
