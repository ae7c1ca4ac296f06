#include "platform/Desktop.h"

#include "platform/DesktopTesting.h"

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

const QString kFilePrefix = QStringLiteral("file://");

} // namespace

namespace Desktop {

int shellOpen(const QString &url)
{
    if (openHandler())
        return openHandler()(url);
    // A "file://" text carries a plain path: '#', '?' and '%' in a folder name are part of
    // the name, so the URL is built from the path rather than parsed from the text.
    const bool isFile = url.startsWith(kFilePrefix);
    const QUrl target = isFile ? QUrl::fromLocalFile(url.mid(kFilePrefix.size())) : QUrl(url);
    if (!target.isValid() || target.scheme().isEmpty())
        return kFileNotFound;
    // The desktop's own opener, the same one Qt's desktop integration would pick first; it is
    // there whatever the windowing platform. Any other address goes over exactly as given.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty()) {
        const QString argument = isFile ? QString::fromLatin1(target.toEncoded()) : url;
        return QProcess::startDetached(opener, {argument}) ? kAccepted : kNoAssociation;
    }
    return QDesktopServices::openUrl(target) ? kAccepted : kNoAssociation;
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
