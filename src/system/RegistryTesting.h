#pragma once

#include "system/Registry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <utility>

// Filling the registry, for tests only; the tests' support code empties it through a guard
// that puts back what it held.
namespace Registry {

// The registry's keys and values as a whole, for a guard to take out and put back.
struct Contents {
    struct Value {
        std::uint32_t type = 0;
        QByteArray data;
    };
    struct Key {
        std::uint32_t allowed = AllAccess;
        std::map<QString, Value> values; // by lower-case name
    };
    std::map<std::pair<Root, QString>, Key> keys; // by lower-case path
    // False: this system's answers, looked up at the first use.
    bool filled = false;
};

// Puts contents in the registry's place, closing every key left open, and returns what it
// held, so that a guard can put that back. Contents{{}, true} is an empty registry.
Contents setContents(Contents contents);

// The two lookups of the about dialog as this system answers them: the first
// system-information program found on the PATH, or none.
void restoreDefaults();

// Values and restricted keys put in by hand.
void setValue(Root root, const QString &keyName, const QString &valueName, std::uint32_t type, const QByteArray &data);
// A text value as stored: 8-bit text with its terminating zero byte.
void setText(Root root, const QString &keyName, const QString &valueName, const QString &text);
// The key opens only with rights inside allowed (it is created if missing).
void setAllowedAccess(Root root, const QString &keyName, std::uint32_t allowed);
// Keys currently open.
int openHandleCount();

} // namespace Registry
