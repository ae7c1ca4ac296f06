#include "platform/Desktop.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

namespace {
Desktop::OpenHandler &openHandler()
{
    static Desktop::OpenHandler handler;
    return handler;
}
Desktop::StartHandler &startHandler()
{
    static Desktop::StartHandler handler;
    return handler;
}
} // namespace

namespace Desktop {

int shellOpen(const QString &url)
{
    if (openHandler())
        return openHandler()(url);
    const QUrl target = QUrl::fromUserInput(url);
    if (!target.isValid())
        return 2; // the shell's "file not found"
    return QDesktopServices::openUrl(target) ? 42 : 31; // 31: no association
}

bool startProgram(const QString &program)
{
    if (startHandler())
        return startHandler()(program);
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        return false;
    return QProcess::startDetached(program, {});
}

void setOpenHandler(OpenHandler handler)
{
    openHandler() = std::move(handler);
}

void setStartHandler(StartHandler handler)
{
    startHandler() = std::move(handler);
}

} // namespace Desktop
