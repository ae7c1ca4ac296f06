#pragma once

#include "widgets/FileDialog.h"

#include <functional>

// For tests only: a function that answers the file dialogs in place of the user.
namespace FileDialog {

struct Request {
    QString title;
    QString suggested;
    QString filter;
};
using Handler = std::function<QString(const Request &)>;

// Returns the handler it replaces; an empty handler restores the real dialogs.
Handler setHandler(Handler handler);

} // namespace FileDialog
