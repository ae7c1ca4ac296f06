#include "shell/Application.h"

#include "platform/Memory.h"
#include "shell/AppInfo.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Application {

QIcon appIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/zelvano/icon16.png"), QSize(16, 16));
    icon.addFile(QStringLiteral(":/zelvano/icon32.png"), QSize(32, 32));
    return icon;
}

void setUp(QApplication &app)
{
    Memory::keepLargeBlocksMapped();
    QApplication::setApplicationName(AppInfo::AppTitle);
    QApplication::setApplicationVersion(QStringLiteral("%1.%2.0.%3")
                                            .arg(AppInfo::VersionMajor)
                                            .arg(AppInfo::VersionMinor)
                                            .arg(AppInfo::VersionRevision));
    QApplication::setWindowIcon(appIcon());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The windows are laid out for a small dialog font of 8 points.
    QFont dialogFont = QApplication::font();
    dialogFont.setPointSizeF(8);
    QApplication::setFont(dialogFont);

    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

} // namespace Application
