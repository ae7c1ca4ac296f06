#include "widgets/Desktop.h"

#include "widgets/DesktopTesting.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <utility>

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
constexpr int kAccepted = 42;
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;

int handOver(const QUrl &target, const QString &text)
{
    if (!target.isValid() || target.scheme().isEmpty())
        return kFileNotFound;
    // The desktop's own opener, the same one Qt's desktop integration would pick first; it is
    // there whatever the windowing platform.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return QProcess::startDetached(opener, {text}) ? kAccepted : kNoAssociation;
    return QDesktopServices::openUrl(target) ? kAccepted : kNoAssociation;
}

} // namespace

namespace Desktop {

int shellOpen(const QString &url)
{
    if (openHandler())
        return openHandler()(url);
    return handOver(QUrl(url), url);
}

int openFile(const QString &path)
{
    // The URL is built from the path: '#', '?' and '%' in a folder's name are part of the name.
    const QUrl target = QUrl::fromLocalFile(path);
    if (openHandler())
        return openHandler()(target.toString());
    return handOver(target, QString::fromLatin1(target.toEncoded()));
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

OpenHandler setOpenHandler(OpenHandler handler)
{
    return std::exchange(openHandler(), std::move(handler));
}

StartHandler setStartHandler(StartHandler handler)
{
    return std::exchange(startHandler(), std::move(handler));
}

} // namespace Desktop
