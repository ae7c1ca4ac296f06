/*
 * Checks the colours the main window really paints: each test shows the window, grabs a widget
 * into an image and judges its pixels. The two link tests go through drawnLink, which reduces the
 * label's image to a ground and an ink colour, and rate that pair with contrast. The dark tests
 * set darkPalette on the window before they show and grab it.
 */
#include "shell/frmZLV.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMap>
#include <QTest>

#include <cmath>

namespace {

double luminance(const QColor &c)
{
    const auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The order of the arguments does not matter. The ratio runs from 1 for equal colours to 21
    // for black and white: 1.05 / 0.05.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The link as drawn: its ground is the colour most of its pixels have, its ink the pixel
// that stands out most from it.
struct Drawn {
    QColor ground;
    QColor ink;
    bool hasPureBlue = false;
};

Drawn drawnLink(frmZLV &window)
{
    const QImage image = window.findChild<QLabel *>(QStringLiteral("lblZLV"))->grab().toImage();
    QMap<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    Drawn drawn;
    // max_element compares the map's values, which are the counts; on a tie the smaller colour key
    // wins, because the map is sorted by key.
    drawn.ground = QColor(std::max_element(counts.begin(), counts.end()).key());
    // Starting from the ground itself, at contrast 1, a label of one single colour ends with ink
    // equal to ground and fails the contrast checks.
    drawn.ink = drawn.ground;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        const QColor c(it.key());
        if (contrast(c, drawn.ground) > contrast(drawn.ink, drawn.ground))
            drawn.ink = c;
        drawn.hasPureBlue = drawn.hasPureBlue || c == QColor(0, 0, 255);
    }
    return drawn;
}

QPalette darkPalette(const QColor &link)
{
    QPalette dark;
    const QColor window(53, 53, 53);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(42, 42, 42));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Light, QColor(90, 90, 90));
    dark.setColor(QPalette::Dark, QColor(25, 25, 25));
    dark.setColor(QPalette::Link, link);
    return dark;
}

class Theme : public ::testing::Test
{
protected:
    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Declared before window, so it is constructed first and destroyed last.
    Seams seams;
    frmZLV window;
};

TEST_F(Theme, TheLinkKeepsItsBlueOnTheLightWindow)
{
    show();
    const Drawn drawn = drawnLink(window);
    EXPECT_TRUE(drawn.hasPureBlue);
    EXPECT_GE(contrast(drawn.ink, drawn.ground), 4.5);
}

TEST_F(Theme, TheLinkReadsOnADarkWindow)
{
    // Fusion's dark blue and a brighter one; both too dark on this grey.
    for (const QColor &link : {QColor(42, 130, 218), QColor(0, 0, 255)}) {
        window.setPalette(darkPalette(link));
        show();
        const Drawn drawn = drawnLink(window);
        EXPECT_EQ(drawn.ground, QColor(53, 53, 53));
        // Pure blue as given would reach only about 1.4 on this ground, (0.072 + 0.05) / (0.036 +
        // 0.05), so the drawn ink has to be lighter than the palette's link colour.
        EXPECT_GE(contrast(drawn.ink, drawn.ground), 4.5) << link.name().toStdString();
        EXPECT_GT(drawn.ink.blue(), drawn.ink.red()) << "the link stays blue: " << drawn.ink.name().toStdString();
    }
}

TEST_F(Theme, TheEtchedLineFollowsThePalette)
{
    window.setPalette(darkPalette(QColor(42, 130, 218)));
    show();
    const QImage client = window.centralWidget()->grab().toImage();
    // The line is two pixels high: the palette's Dark in row 0, its Light in row 1.
    EXPECT_EQ(client.pixelColor(100, 0), QColor(25, 25, 25));
    EXPECT_EQ(client.pixelColor(100, 1), QColor(90, 90, 90));
}

} // namespace
