#include "system/SocketsTesting.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

// The tests of the widget-free core: no window, no QApplication.
int main(int argc, char *argv[])
{
    Sockets::setStrictHostTable(true);
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
