#include "shell/frmZLV.h"
#include "support/Seams.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <cmath>

namespace {

// Linked into tests_scaled alone: the whole program at a scale of 1.25, set before the
// application starts.
const bool scaled = [] {
    qputenv("QT_SCALE_FACTOR", QByteArray("1.25"));
    return true;
}();

// A frame pixel is clearly darker than both the window and the white cells.
bool darkEnough(const QColor &c)
{
    return qGray(c.rgb()) < 215;
}

// The share of a run of device pixels that shows the frame.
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

void expectWholeFrame(const char *name)
{
    (void)scaled;
    Seams seams;
    frmZLV window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_DOUBLE_EQ(window.devicePixelRatioF(), 1.25);
    const QImage image = window.grab().toImage();
    auto *framed = window.findChild<QWidget *>(QString::fromLatin1(name));
    ASSERT_NE(framed, nullptr);
    const QRectF logical(framed->mapTo(&window, QPoint(0, 0)), framed->size());
    // The device pixels the widget touches, partly or wholly; a frame is whole when one of the
    // outermost three rows or columns of each edge shows it end to end.
    const int left = int(std::floor(logical.left() * 1.25));
    const int top = int(std::floor(logical.top() * 1.25));
    const QRect device(left, top, int(std::ceil((logical.left() + logical.width()) * 1.25)) - left,
                       int(std::ceil((logical.top() + logical.height()) * 1.25)) - top);
    for (const char edge : {'t', 'b', 'l', 'r'})
        EXPECT_GE(edgeShare(image, device.intersected(image.rect()), edge), 0.95) << name << " edge " << edge;
}

TEST(ScaledFrames, TheBannersFrameIsWholeAtAQuarterMore)
{
    expectWholeFrame("imgZLV");
}

TEST(ScaledFrames, TheGridsFrameIsWholeAtAQuarterMore)
{
    expectWholeFrame("gridOutput");
}

} // namespace
