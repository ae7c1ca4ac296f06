#include "history/frmVerlauf.h"
#include "HistoryFixture.h"
#include "model/RunState.h"
#include "settings/frmEinstellungen.h"
#include "settings/frmSuchmaschinen.h"
#include "support/Seams.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// Linked into one program per scale: a laptop's screen of 1280 x 800 at that scale, set before
// the application starts.
const bool scaled = [] {
    qputenv("QT_SCALE_FACTOR", QByteArray(ZLV_SCALE));
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=" ZLV_SCREEN_CONFIG));
    return true;
}();

const QString kKunde = QStringLiteral("www.kunde.de");

// A pair run with all eight engines, each found.
void fillEightEngines(const QString &file)
{
    createHistoryFile(file);
    QList<EngineRecord> engines;
    const QStringList names{QStringLiteral("Alpha"),    QStringLiteral("Google.de"),  QStringLiteral("Bing.de"),
                            QStringLiteral("Yahoo.de"), QStringLiteral("Excite.de"),  QStringLiteral("Web.de"),
                            QStringLiteral("Lycos.de"), QStringLiteral("Fireball.de")};
    for (int e = 1; e <= 8; ++e)
        engines.append({e, names[e - 1], QStringLiteral("http://e%1.example/").arg(e)});
    for (const QString &utc :
         {QStringLiteral("2026-12-01T10:00:00.000Z"), QStringLiteral("2026-12-08T10:00:00.000Z")}) {
        RunRecord run = sampleRun(kKunde, kGarden, utc, engines, 2);
        for (int e = 1; e <= 8; ++e)
            setFound(run, e, 2, e, 10 + e, QStringLiteral("http://a/"));
        addRun(file, run);
    }
}

// The window lies within the screen's free area, and no button is narrower than its text asks.
void expectFits(QWidget &window)
{
    (void)scaled;
    SCOPED_TRACE(window.objectName().toStdString());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QScreen *screen = window.screen();
    ASSERT_EQ(screen->geometry().size() * screen->devicePixelRatio(), QSize(1280, 800));
    EXPECT_TRUE(screen->availableGeometry().contains(window.frameGeometry()))
        << "window at " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " on "
        << screen->availableGeometry().width() << "x" << screen->availableGeometry().height();
    for (QPushButton *button : window.findChildren<QPushButton *>()) {
        if (!button->isVisibleTo(&window))
            continue;
        SCOPED_TRACE(button->text().toStdString());
        const QRect inWindow(button->mapTo(&window, QPoint(0, 0)), button->size());
        EXPECT_TRUE(window.rect().contains(inWindow)) << "cut off at the window's edge";
        const int text = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
        EXPECT_GE(button->width(), text + 8) << "its text is cut";
    }
}

TEST(WindowsOnALaptopScreen, TheHistoryWindowFitsAndShowsEveryEngine)
{
    Seams seams;
    const QString file = seams.folder() + QStringLiteral("/verlauf.sqlite");
    fillEightEngines(file);
    frmVerlauf history(file);
    auto *pairs = history.findChild<QTableView *>(QStringLiteral("tblPaare"));
    auto *runs = history.findChild<QTableView *>(QStringLiteral("tblLaeufe"));
    expectFits(history);
    ASSERT_TRUE(pumpUntil([&] { return pairs->model()->rowCount() == 1 && runs->model()->rowCount() == 2; }));
    QCoreApplication::processEvents();
    if (qstrcmp(ZLV_SCALE, "1.0") == 0) {
        // All eight engines' columns in view, nothing to scroll sideways.
        for (QTableView *table : {pairs, runs}) {
            SCOPED_TRACE(table->objectName().toStdString());
            EXPECT_EQ(table->model()->columnCount(), table == pairs ? 12 : 11);
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
        }
    }
}

TEST(WindowsOnALaptopScreen, TheSettingsAndEnginesDialogsFit)
{
    Seams seams;
    RunState state;
    frmEinstellungen settings(state);
    expectFits(settings);
    frmSuchmaschinen engines(state);
    expectFits(engines);
}

} // namespace
