#include "shell/Application.h"

#include "config-zelvano.h"
#include "system/Memory.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <utility>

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

namespace {
constexpr char kNoSharedMemory[] = "QT_XCB_NO_MITSHM";
bool setNoSharedMemory = false;
} // namespace

void beforeStart()
{
    // The window is small and a repaint changes a few cells and a status text. Painted through
    // shared memory, each repaint of a place shown before first waits for a round trip to the
    // X server; the few changed pixels sent over the connection cost less than that wait.
    if (!qEnvironmentVariableIsSet(kNoSharedMemory)) {
        qputenv(kNoSharedMemory, "1");
        setNoSharedMemory = true;
    }
}

void setUp(QApplication &app)
{
    // Read when the display connection opened; programs started from here make their own choice.
    if (std::exchange(setNoSharedMemory, false))
        qunsetenv(kNoSharedMemory);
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
