#include "shell/Application.h"

#include "config-zelvano.h"
#include "platform/Memory.h"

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

QFont dialogFont()
{
    // The windows are laid out in pixels for a dialog font with Arial's metrics at 8 points
    // on a 96 dpi screen: 11 pixels. Given in pixels, the texts keep fitting their boxes on
    // a screen that reports another dpi. Liberation Sans and Arimo share Arial's widths;
    // a wider face would clip the tightest labels.
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    return font;
}

void setUp(QApplication &app)
{
    Memory::keepLargeBlocksMapped();
    QApplication::setApplicationName(AppInfo::AppTitle);
    QApplication::setApplicationVersion(AppInfo::FileVersion);
    QApplication::setWindowIcon(appIcon());
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QApplication::setFont(dialogFont());

    auto *translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

} // namespace Application
