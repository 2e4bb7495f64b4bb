#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// A skin image from the resource collection, drawn for the screens' device pixel ratio: above 1
// the "name@2x.png" drawing is taken where there is one, so that buttons and frames stay sharp on
// high-DPI screens. Sizes are logical pixels (those of the 1x drawing), which is what layouts and
// fixed positions use; the image itself carries its device pixel ratio, so QPainter draws it at
// its logical size. A value type; loading by path reads the application's ratio, so only after
// the application object exists.
class SkinImage
{
public:
    SkinImage() = default;
    // Adopts an image as it is, at the device pixel ratio it carries.
    SkinImage(QImage image);
    // A name without suffix is found as the image loader finds it (".png").
    explicit SkinImage(const QString& path);
    SkinImage(const QString& path, qreal devicePixelRatio);

    bool isNull() const { return picture.isNull(); }
    QSize size() const;
    int width() const { return size().width(); }
    int height() const { return size().height(); }
    qreal devicePixelRatio() const { return picture.devicePixelRatio(); }
    QColor pixelColor(int x, int y) const;

    // Stretched to a logical size without smoothing, keeping the device pixel ratio.
    SkinImage scaled(int width, int height) const;

    const QImage& image() const { return picture; }
    operator const QImage&() const { return picture; }

    static qreal screenRatio();

private:
    QImage picture;
};
