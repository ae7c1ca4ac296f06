#pragma once

#include "system/FileService.h"

#include <QString>

#include <functional>

// For tests only: the moment between a caller's look at a name and createNew's create.
namespace FileService {

// Runs in createNew with its path just before the file is created, so a test can put an entry
// under the name the caller found free. Returns the hook it replaces; an empty hook does nothing.
using BeforeCreateHook = std::function<void(const QString &path)>;
BeforeCreateHook setBeforeCreateHook(BeforeCreateHook hook);

} // namespace FileService
