// Draws the application icon and the maker's banner into the resources folder.
// Build with -DZLV_BUILD_DRAW_TOOL=ON and run: zlv-draw-resources <resources folder>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    const double s = size / 16.0;
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 128));
    p.drawRect(0, 0, 16, 16);
    // Three result bars: found, not found, failed.
    p.setBrush(QColor(0, 204, 0));
    p.drawRect(2, 3, 12, 3);
    p.setBrush(QColor(192, 192, 192));
    p.drawRect(2, 7, 9, 3);
    p.setBrush(QColor(255, 0, 0));
    p.drawRect(2, 11, 6, 3);
    p.setBrush(QColor(255, 255, 0));
    p.drawRect(12, 11, 2, 3);
    p.end();
    // Sixteen colours, as the window's icon resource holds.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither)
        .convertToFormat(QImage::Format_ARGB32);
}

QImage drawBanner()
{
    QImage image(339, 38, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 339, 0);
    gradient.setColorAt(0, QColor(0, 0, 128));
    gradient.setColorAt(1, QColor(40, 110, 200));
    p.fillRect(image.rect(), gradient);
    p.drawImage(QRect(4, 3, 32, 32), drawIcon(32));
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(19);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(44, 1, 290, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Zelvano"));
    QFont sub(QStringLiteral("DejaVu Sans"));
    sub.setPixelSize(11);
    p.setFont(sub);
    p.setPen(QColor(255, 255, 160));
    p.drawText(QRect(44, 22, 290, 14), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Ihre Website in den Suchmaschinen"));
    return image;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = drawIcon(16).save(folder + QStringLiteral("/icon16.png"));
    ok = drawIcon(32).save(folder + QStringLiteral("/icon32.png")) && ok;
    // Menus and software centres of today ask for a large icon.
    ok = drawIcon(128).save(folder + QStringLiteral("/icon128.png")) && ok;
    ok = drawBanner().save(folder + QStringLiteral("/banner.png")) && ok;
    return ok ? 0 : 1;
}
