#include "history/frmVerlauf.h"
#include "history/HistoryChartModule.h"
#include "HistoryFixture.h"
#include "support/RowName.h"
#include "support/Seams.h"
#include "support/TestFiles.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QTableView>

namespace {

// The history window over a file of three pairs, once its chart's place is filled.
struct OpenedHistory {
    explicit OpenedHistory(const QString &file)
        : window(file)
    {
        QObject::connect(&window, &frmVerlauf::chartShown, &window, [this] { chartShown = true; });
        window.show();
    }
    bool shown()
    {
        auto *runs = window.findChild<QTableView *>(QStringLiteral("tblLaeufe"));
        return pumpUntil([&] { return chartShown && runs->model()->rowCount() == 3; });
    }
    // What the user reads in the chart's place, and a screen reader hears.
    void expectSays(const QString &text)
    {
        EXPECT_EQ(window.chartView(), nullptr);
        auto *label = window.findChild<QLabel *>(QStringLiteral("lblDiagramm"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text().toStdString(), text.toStdString());
        EXPECT_TRUE(label->isVisible());
        EXPECT_GE(label->height(), 96) << "laid out as tall as the chart would be at the least";
        EXPECT_EQ(window.findChild<QSplitter *>(QStringLiteral("splVerlauf"))->indexOf(label), 1)
            << "between the pairs and the runs, where the chart would be";
        QAccessibleInterface *said = QAccessible::queryAccessibleInterface(label);
        ASSERT_TRUE(said);
        EXPECT_EQ(said->text(QAccessible::Name).toStdString(), text.toStdString());
    }

    frmVerlauf window;
    bool chartShown = false;
};

struct UnloadableCase : NamedRow {
    // Puts the module's file into folder, or not; returns the file the window is to load.
    QString (*make)(const QString &folder);
    // What stands in the chart's place, %1 the folder; for Qt's own reason, a start and an end.
    const char *start;
    const char *end;
};

class UnloadableChart : public ::testing::TestWithParam<UnloadableCase>
{
protected:
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
};

// The window opens, reads its pairs and runs, and says in the chart's place why there is none.
TEST_P(UnloadableChart, TheWindowWorksAndSaysWhyThereIsNoChart)
{
    fillThreePairs(file);
    const UnloadableCase &c = GetParam();
    const ChartModuleFile module(c.make(seams.folder()));
    OpenedHistory history(file);
    ASSERT_TRUE(history.shown());
    const QString text = history.window.findChild<QLabel *>(QStringLiteral("lblDiagramm"))->text();
    const QString start = QString::fromUtf8(c.start).replace(QStringLiteral("%1"), seams.folder());
    ASSERT_TRUE(text.startsWith(start)) << text.toStdString();
    ASSERT_TRUE(text.endsWith(QString::fromUtf8(c.end))) << text.toStdString();
    history.expectSays(text);
    EXPECT_TRUE(history.window.findChild<QWidget *>(QStringLiteral("butAnzeigen"))->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Modules, UnloadableChart,
    ::testing::Values(
        UnloadableCase{{"Missing"},
                       [](const QString &folder) { return folder + QStringLiteral("/fehlt/zelvano-chart.so"); },
                       "Verlaufsdiagramm nicht verfügbar: zelvano-chart.so wurde nicht gefunden (gesucht in %1/fehlt).",
                       ""},
        UnloadableCase{{"NoLibrary"},
                       [](const QString &folder) {
                           writeFile(folder + QStringLiteral("/zelvano-chart.so"), "kein Programmteil\n");
                           return folder + QStringLiteral("/zelvano-chart.so");
                       },
                       "Verlaufsdiagramm nicht verfügbar: %1/zelvano-chart.so lässt sich nicht laden (",
                       ")."},
        UnloadableCase{{"OtherVersion"},
                       [](const QString &) { return QStringLiteral(ZLV_OTHER_VERSION_CHART); },
                       "Verlaufsdiagramm nicht verfügbar: " ZLV_OTHER_VERSION_CHART
                       " gehört zu einer anderen Version des Programms.",
                       ""}),
    RowName());

// Beside the program and in its library folder, and nowhere else: a module in the working folder
// or in Qt's plugin path, which another user may have put there, is not loaded.
TEST(ChartModulePlaces, NeitherTheWorkingFolderNorTheEnvironmentIsAsked)
{
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
    fillThreePairs(file);
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZLV_CHART_MODULE), seams.folder() + QStringLiteral("/zelvano-chart.so")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(seams.folder()));
    QCoreApplication::addLibraryPath(seams.folder());
    const ChartModuleFile places{QString()};

    const QString program = QCoreApplication::applicationDirPath();
    const QString library = QFileInfo(program).absolutePath() + QStringLiteral("/lib/zelvano-tavolin");
    EXPECT_EQ(HistoryChartModule::candidates(), (QStringList{program + QStringLiteral("/zelvano-chart.so"),
                                                             library + QStringLiteral("/zelvano-chart.so")}));
    {
        OpenedHistory history(file);
        EXPECT_TRUE(history.shown());
        history.expectSays(
            QStringLiteral(
                "Verlaufsdiagramm nicht verfügbar: zelvano-chart.so wurde nicht gefunden (gesucht in %1, %2).")
                .arg(program, library));
    }
    QCoreApplication::removeLibraryPath(seams.folder());
    QDir::setCurrent(before);
}

} // namespace
