#include "shell/HyperJump.h"

#include "platform/CodePage.h"
#include "platform/Desktop.h"

int HyperJump(const QString &url)
{
    // The shell takes 8-bit text; what the code page lacks would not reach it anyway.
    return Desktop::shellOpen(CodePage::toUnicode(CodePage::fromUnicode(url)));
}
