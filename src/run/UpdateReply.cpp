#include "run/UpdateReply.h"

#include "config-zelvano.h"
#include "fetch/HttpStatus.h"
#include "system/CodePage.h"

namespace UpdateReply {

QByteArray body(const QByteArray &reply)
{
    const qsizetype blankLine = reply.indexOf("\r\n\r\n");
    return reply.mid(blankLine >= 0 ? blankLine + 4 : 3);
}

std::optional<QString> versionText(const QByteArray &reply)
{
    if (HttpStatus::isErrorAnswer(reply))
        return std::nullopt;
    const QByteArray text = body(reply);
    const qsizetype firstDot = text.indexOf('.');
    if (firstDot < 0)
        return std::nullopt;
    const qsizetype secondDot = text.indexOf('.', firstDot + 1);
    if (secondDot < 0)
        return std::nullopt;
    // A body of "0.7.3" has its second dot at index 3, so "0.7" is returned.
    return CodePage::toUnicode(text.left(secondDot));
}

QString runningVersionText()
{
    return QStringLiteral("%1.%2").arg(AppInfo::VersionMajor).arg(AppInfo::VersionMinor);
}

bool differsFromRunning(const QString &version)
{
    // No ordering is involved: an older version, or "0.07" against "0.7", differs too.
    return version != runningVersionText();
}

} // namespace UpdateReply
