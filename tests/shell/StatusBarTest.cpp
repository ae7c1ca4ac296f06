#include "shell/frmZLV.h"
#include "support/RowName.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QStatusBar>
#include <QTest>

#include <vector>

namespace {

struct StatusSteps : NamedRow {
    // Status and count texts, set one after the other in the order given.
    std::vector<std::pair<QString, QString>> steps;
};

struct StatusBarSteps : ::testing::TestWithParam<StatusSteps> {
    Seams seams;
};

QImage shownBar(frmZLV &window)
{
    QCoreApplication::processEvents();
    return window.statusBar()->grab().toImage();
}

// However the texts got there, the bar looks as it does with the last texts set at once: the
// labels take the room the texts need, and neither keeps the room of an earlier text.
TEST_P(StatusBarSteps, ShowsTheLastTextsAsIfSetAtOnce)
{
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    for (const auto &[status, count] : GetParam().steps) {
        window.setStatusText(status);
        window.setProgressText(count);
        QCoreApplication::processEvents();
    }
    const auto &[status, count] = GetParam().steps.back();
    ASSERT_EQ(window.statusText(), status);
    ASSERT_EQ(window.progressText(), count);

    frmZLV fresh;
    fresh.setStatusText(status);
    fresh.setProgressText(count);
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));

    const QImage stepped = shownBar(window);
    const QImage direct = shownBar(fresh);
    ASSERT_EQ(stepped.size(), direct.size());
    EXPECT_TRUE(stepped == direct);
    for (const char *name : {"sbrZLVText", "sbrZLVProgress"}) {
        const auto *a = window.findChild<QLabel *>(QString::fromLatin1(name));
        const auto *b = fresh.findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_TRUE(a && b) << name;
        EXPECT_EQ(a->geometry(), b->geometry()) << name;
    }
}

const QString kLongHost = QStringLiteral("www.") + QString(120, QLatin1Char('w')) + QStringLiteral(".de angefordert");

INSTANTIATE_TEST_SUITE_P(
    Texts, StatusBarSteps,
    ::testing::Values(StatusSteps{{"CountGrowsByADigit"},
                                  {{QStringLiteral("www.google.de angefordert"), QStringLiteral("9 von 40")},
                                   {QStringLiteral("www.lycos.de angefordert"), QStringLiteral("10 von 40")}}},
                      StatusSteps{{"CountWidensToTheSummaryAndBack"},
                                  {{QStringLiteral("www.google.de angefordert"), QStringLiteral("40 von 40")},
                                   {QStringLiteral("Abfrage beendet."),
                                    QStringLiteral("2 gefunden · 2 nicht gefunden · 4 fehlgeschlagen")},
                                   {QStringLiteral("www.google.de angefordert"), QStringLiteral("0 von 8")}}},
                      StatusSteps{{"StatusWiderThanItsRoom"},
                                  {{QStringLiteral("www.google.de angefordert"), QStringLiteral("3 von 40")},
                                   {kLongHost, QStringLiteral("4 von 40")}}},
                      StatusSteps{{"StatusNarrowAgainAfterAWideOne"},
                                  {{kLongHost, QStringLiteral("3 von 40")},
                                   {QStringLiteral("www.google.de angefordert"), QStringLiteral("4 von 40")}}}),
    RowName());

// Watches what the bar is asked to do: lay itself out, and paint which part of itself.
class BarWatch : public QObject
{
public:
    explicit BarWatch(QWidget *bar) { bar->installEventFilter(this); }
    int layouts = 0;
    QRegion painted;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++layouts;
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

// A run sets a new text with every job; one that needs no other room repaints its own
// label, and the bar is neither laid out nor painted in whole for it.
TEST(StatusBar, ATextOfTheSameWidthRepaintsItsLabelAlone)
{
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.setStatusText(QStringLiteral("www.google.de angefordert"));
    window.setProgressText(QStringLiteral("3 von 40"));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    QStatusBar *bar = window.statusBar();
    const auto *count = window.findChild<QLabel *>(QStringLiteral("sbrZLVProgress"));
    const auto *status = window.findChild<QLabel *>(QStringLiteral("sbrZLVText"));
    ASSERT_TRUE(count && status);
    BarWatch watch(bar);
    window.setProgressText(QStringLiteral("4 von 40"));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.layouts, 0);
    EXPECT_FALSE(watch.painted.isEmpty());
    EXPECT_TRUE(QRegion(count->geometry()).contains(watch.painted.boundingRect()))
        << "painted " << watch.painted.boundingRect().x() << "," << watch.painted.boundingRect().width();

    watch.painted = QRegion();
    window.setStatusText(QStringLiteral("www.lycos.de angefordert"));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.layouts, 0);
    EXPECT_TRUE(QRegion(status->geometry()).contains(watch.painted.boundingRect()));
    EXPECT_EQ(window.progressText(), QStringLiteral("4 von 40"));
    EXPECT_EQ(window.statusText(), QStringLiteral("www.lycos.de angefordert"));
}

} // namespace
