#include "support/SeamGuards.h"

#include <gtest/gtest.h>

#include "shell/Application.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The windows run for real, on Qt's offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // No test may look up a real host name: names missing from the host table fail.
    const StrictHostTable strict(true);
    // The history window's chart from the module built beside the program.
    const ChartModuleFile chartModule(QStringLiteral(ZLV_CHART_MODULE));
    // The https:// jobs' TLS module, from where it is built.
    const TlsModuleFile tlsModule(QStringLiteral(ZLV_TLS_MODULE));
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    Application::setUp(app);
    return RUN_ALL_TESTS();
}
