/*
 * Loads a picture at the density the screen calls for and converts between logical units and
 * stored pixels by the ratio the picture carries. A load that fails leaves a null picture.
 */
#include "canvas/SkinImage.h"

#include <QGuiApplication>
#include <QtMath>

#include <utility>

namespace {

QString doubleSizePath(const QString& path)
{
    const QString png = QStringLiteral(".png");
    return (path.endsWith(png) ? path.chopped(png.size()) : path) + QStringLiteral("@2x") + png;
}

} // namespace

SkinImage::SkinImage(QImage image)
    : picture(std::move(image))
{
}

SkinImage::SkinImage(const QString& path)
    : SkinImage(path, screenRatio())
{
}

SkinImage::SkinImage(const QString& path, qreal devicePixelRatio)
{
    // A fractional screen takes the 2x drawing too: shrinking it looks better than enlarging 1x.
    if (devicePixelRatio > 1.0) {
        picture = QImage(doubleSizePath(path));
        // Without a 2x drawing, control falls through to the plain path at ratio 1.
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(2.0);
            return;
        }
    }
    picture = QImage(path);
}

QSize SkinImage::size() const
{
    const qreal ratio = picture.devicePixelRatio();
    return QSize(qRound(picture.width() / ratio), qRound(picture.height() / ratio));
}

QColor SkinImage::pixelColor(int x, int y) const
{
    const qreal ratio = picture.devicePixelRatio();
    // At ratio 2, logical (3,5) reads stored pixel (6,10), the top left of its block of four.
    return picture.pixelColor(qFloor(x * ratio), qFloor(y * ratio));
}

SkinImage SkinImage::scaled(int width, int height) const
{
    if (picture.isNull())
        return {};
    const qreal ratio = picture.devicePixelRatio();
    QImage copy = picture.scaled(
        qRound(width * ratio), qRound(height * ratio), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Makes size() report the requested size: at ratio 2, 50 x 20 is stored as 100 x 40.
    copy.setDevicePixelRatio(ratio);
    return SkinImage(std::move(copy));
}

qreal SkinImage::screenRatio()
{
    // The cast yields null without a GUI application, hence the fallback.
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? qApp->devicePixelRatio() : 1.0;
}
