/*
 * Prepares the application, shows the main window and returns the event loop's result as exit
 * code.
 */
#include "shell/Application.h"
#include "shell/frmZLV.h"
#include "shell/ProgramEnd.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    Application::beforeStart();
    QApplication app(argc, argv);
    Application::setUp(app);
    frmZLV window;
    ProgramEnd end(window);
    window.show();
    return app.exec();
}
