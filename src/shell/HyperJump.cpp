/*
 * Forwards the address unchanged to Desktop::shellOpen and returns its code.
 */
#include "shell/HyperJump.h"

#include "platform/Desktop.h"

int HyperJump(const QString &url)
{
    return Desktop::shellOpen(url);
}
