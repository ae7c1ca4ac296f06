#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// A small read-only registry of our own: keys below a root, each holding named values
// of a type. It answers the few lookups the program makes; tests fill it through
// RegistryTesting.h.
namespace Registry {

using Root = std::uint32_t;
using Handle = std::uint32_t;

constexpr Root HKEY_LOCAL_MACHINE = 0x80000002u;

// Result codes as the callers know them.
constexpr long Success = 0;
constexpr long FileNotFound = 2;
constexpr long AccessDenied = 5;
constexpr long InvalidHandle = 6;
constexpr long MoreData = 234;

// Value types.
constexpr std::uint32_t TypeText = 1;  // REG_SZ
constexpr std::uint32_t TypeDword = 4; // REG_DWORD, four bytes, lowest first

// Access rights a key may be opened with.
constexpr std::uint32_t ReadAccess = 0x20019;
constexpr std::uint32_t AllAccess = 0xF003F;

// Opens keyName (backslash-separated, case-insensitive) below root with the rights in
// accessMask; on Success, handle names the open key until closeKey.
long openKey(Root root, const QString &keyName, std::uint32_t options, std::uint32_t accessMask, Handle &handle);

// Copies the value's bytes into buffer, whose first size bytes are room for it; size then
// holds the number of bytes written. A value that does not fit gives MoreData and the
// size it needs.
long queryValue(Handle handle, const QString &valueName, std::uint32_t &type, QByteArray &buffer, std::uint32_t &size);

long closeKey(Handle handle);

} // namespace Registry
