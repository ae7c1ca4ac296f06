#pragma once

#include "widgets/MsgBox.h"

#include <functional>

// For tests only: an answering function in place of the user.
namespace MsgBox {

using Handler = std::function<Answer(const Request &)>;

// Boxes go to handler instead of the screen; an empty handler restores the real boxes.
// Returns the handler it replaces, so that a guard can put that one back.
Handler setHandler(Handler handler);

} // namespace MsgBox
