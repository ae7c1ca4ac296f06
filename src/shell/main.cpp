#include "shell/Application.h"
#include "shell/frmZLV.h"
#include "shell/HeadlessRun.h"
#include "shell/ProgramEnd.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    // Without the window no display is needed: no GUI application is made.
    if (HeadlessRun::wanted(argc, argv)) {
        QCoreApplication app(argc, argv);
        return HeadlessRun::run(QCoreApplication::arguments());
    }
    Application::beforeStart();
    QApplication app(argc, argv);
    Application::setUp(app);
    frmZLV window;
    ProgramEnd end(window);
    window.show();
    return app.exec();
}
