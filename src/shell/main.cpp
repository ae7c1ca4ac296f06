#include "shell/Application.h"
#include "shell/frmZLV.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    Application::setUp(app);
    frmZLV window;
    window.show();
    return app.exec();
}
