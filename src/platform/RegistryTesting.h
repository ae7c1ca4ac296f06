#pragma once

#include "platform/Registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// Filling the registry, for tests only; the tests' support code empties it through a guard
// that brings the defaults back.
namespace Registry {

// The two lookups of the about dialog as this system answers them: the first
// system-information program found on the PATH, or none.
void restoreDefaults();

// An empty registry, then values and restricted keys put in by hand.
void clear();
void setValue(Root root, const QString &keyName, const QString &valueName, std::uint32_t type, const QByteArray &data);
// A text value as stored: 8-bit text with its terminating zero byte.
void setText(Root root, const QString &keyName, const QString &valueName, const QString &text);
// The key opens only with rights inside allowed (it is created if missing).
void setAllowedAccess(Root root, const QString &keyName, std::uint32_t allowed);
// Keys currently open.
int openHandleCount();

} // namespace Registry
