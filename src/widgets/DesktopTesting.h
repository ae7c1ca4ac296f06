#pragma once

#include "widgets/Desktop.h"

#include <QString>

#include <functional>

// For tests only: handlers that take the desktop's calls instead of the desktop.
namespace Desktop {

// Takes the address as the desktop would be handed it; a local file as its "file://" URL.
using OpenHandler = std::function<int(const QString &)>;
using StartHandler = std::function<bool(const QString &)>;
// Each takes the place of the real call; an empty handler restores it. Returns the
// handler it replaces, so that a guard can put that one back.
OpenHandler setOpenHandler(OpenHandler handler);
StartHandler setStartHandler(StartHandler handler);

} // namespace Desktop
