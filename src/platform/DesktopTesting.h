#pragma once

#include "platform/Desktop.h"

#include <QString>

#include <functional>

// For tests only: handlers that take the desktop's calls instead of the desktop.
namespace Desktop {

using OpenHandler = std::function<int(const QString &)>;
using StartHandler = std::function<bool(const QString &)>;
// Each takes the place of the real call; an empty handler restores it. Returns the
// handler it replaces, so that a guard can put that one back.
OpenHandler setOpenHandler(OpenHandler handler);
StartHandler setStartHandler(StartHandler handler);

} // namespace Desktop
