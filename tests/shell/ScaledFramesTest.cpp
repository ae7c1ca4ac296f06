#include "shell/frmZLV.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>

#include <cmath>

namespace {

// Linked into tests_scaled alone: the whole program at a scale of 1.25, set before the
// application starts.
const bool scaled = [] {
    qputenv("QT_SCALE_FACTOR", QByteArray("1.25"));
    return true;
}();

bool darkEnough(const QColor &c)
{
    return c.red() < 60 && c.green() < 60 && c.blue() < 60;
}

// The share of a run of device pixels that shows the frame's black.
double frameShare(const QImage &image, QPoint from, QPoint step, int count)
{
    int dark = 0;
    for (int i = 0; i < count; ++i, from += step)
        dark += darkEnough(image.pixelColor(from)) ? 1 : 0;
    return double(dark) / count;
}

// The best of the outermost three rows (or columns) at one edge.
double edgeShare(const QImage &image, const QRect &r, char edge)
{
    double best = 0;
    for (int i = 0; i < 3; ++i) {
        switch (edge) {
        case 't':
            best = std::max(best, frameShare(image, {r.left() + 4, r.top() + i}, {1, 0}, r.width() - 8));
            break;
        case 'b':
            best = std::max(best, frameShare(image, {r.left() + 4, r.bottom() - i}, {1, 0}, r.width() - 8));
            break;
        case 'l':
            best = std::max(best, frameShare(image, {r.left() + i, r.top() + 4}, {0, 1}, r.height() - 8));
            break;
        case 'r':
            best = std::max(best, frameShare(image, {r.right() - i, r.top() + 4}, {0, 1}, r.height() - 8));
            break;
        }
    }
    return best;
}

TEST(ScaledFrames, TheBannersFrameIsWholeAtAQuarterMore)
{
    (void)scaled;
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), 1.25);
    const QImage image = window.grab().toImage();
    auto *banner = window.findChild<QLabel *>(QStringLiteral("imgZLV"));
    const QRectF logical(banner->mapTo(&window, QPoint(0, 0)), banner->size());
    // The banner's device pixels, as far as they lie wholly inside it.
    const QRect device(int(std::ceil(logical.left() * 1.25)), int(std::ceil(logical.top() * 1.25)),
                       int(std::floor(logical.right() * 1.25 + 1.25)) - int(std::ceil(logical.left() * 1.25)),
                       int(std::floor(logical.bottom() * 1.25 + 1.25)) - int(std::ceil(logical.top() * 1.25)));
    for (const char edge : {'t', 'b', 'l', 'r'})
        EXPECT_GE(edgeShare(image, device.intersected(image.rect()), edge), 0.95) << "edge " << edge;
}

} // namespace
