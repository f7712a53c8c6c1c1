// Draws the portal's built-in pictures into the folder given as the only argument, at build
// time: "kiosk_generic.png" (the picture of an entry without an icon of its own) and
// "app_icon.jpg" (the placeholder under an icon still loading from the network).
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

constexpr int kSide = 128;

// A closed box seen from above and the front: the generic package.
QImage drawGeneric()
{
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, kSide);
    tile.setColorAt(0, QColor("#E8EEF7"));
    tile.setColorAt(1, QColor("#C9D6E8"));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(4, 4, kSide - 8, kSide - 8), 24, 24);

    const QPointF top(64, 26), left(28, 44), right(100, 44), centre(64, 62);
    const QPointF leftBottom(28, 86), rightBottom(100, 86), bottom(64, 104);
    QPainterPath lid;
    lid.moveTo(top);
    lid.lineTo(right);
    lid.lineTo(centre);
    lid.lineTo(left);
    lid.closeSubpath();
    QPainterPath front;
    front.moveTo(left);
    front.lineTo(centre);
    front.lineTo(bottom);
    front.lineTo(leftBottom);
    front.closeSubpath();
    QPainterPath side;
    side.moveTo(centre);
    side.lineTo(right);
    side.lineTo(rightBottom);
    side.lineTo(bottom);
    side.closeSubpath();
    p.setPen(QPen(QColor("#3D5A80"), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor("#F4F7FB"));
    p.drawPath(lid);
    p.setBrush(QColor("#98AFCB"));
    p.drawPath(front);
    p.setBrush(QColor("#7A94B8"));
    p.drawPath(side);
    // The tape across the lid.
    p.setPen(QPen(QColor("#3D5A80"), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(46, 35), QPointF(82, 53));
    return image;
}

// Four rounded tiles on a light ground: an application still to come.
QImage drawPlaceholder()
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(QColor("#FFFFFF"));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#EEEEEE"));
    p.drawRoundedRect(QRectF(4, 4, kSide - 8, kSide - 8), 24, 24);
    p.setBrush(QColor("#C6C6C6"));
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 2; ++col)
            p.drawRoundedRect(QRectF(30 + col * 38, 30 + row * 38, 30, 30), 8, 8);
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);   // the image-format plug-ins (JPEG)
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    const bool ok = drawGeneric().save(folder.filePath(QStringLiteral("kiosk_generic.png")), "PNG")
                    && drawPlaceholder().save(folder.filePath(QStringLiteral("app_icon.jpg")), "JPEG", 92);
    if (!ok)
        std::fprintf(stderr, "cannot write the pictures into %s\n", argv[1]);
    return ok ? 0 : 1;
}
