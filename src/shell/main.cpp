#include "shell/Application.h"
#include "shell/frmZLV.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::setUp(app);
    frmZLV window;
    if (window.windowClosed())
        return 0;
    window.show();
    return app.exec();
}
