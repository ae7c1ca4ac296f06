// The yardstick for start-up, memory and idle figures: the smallest Qt Widgets program that
// shows a window, one label, built with the same Qt and compiler settings as the program.
#include "ChildProbe.h"

#include <QApplication>
#include <QLabel>

#include <cstring>

int main(int argc, char *argv[])
{
    const bool exitWhenShown = argc > 1 && std::strcmp(argv[1], "--exit-when-shown") == 0;
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("Zelvano Tavolin"));
    ChildProbe::CommandLoop commands(
        [](const QByteArray &, const ChildProbe::Arguments &) { return QByteArrayLiteral("unknown"); });
    ChildProbe::reportWhenShown(&label, [exitWhenShown] {
        if (exitWhenShown)
            QCoreApplication::quit();
    });
    label.show();
    return app.exec();
}
