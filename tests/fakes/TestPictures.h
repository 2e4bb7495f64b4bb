#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// Picture files for the photograph and thumbnail tests, written into a test's own folder.
namespace TestPictures {

inline bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline bool writeImage(const QString& path, QSize size, const char* format, QColor colour = Qt::darkCyan)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image.save(path, format);
}

// A small JPEG whose frame header declares width x height.
inline QByteArray jpegDeclaring(int width, int height)
{
    QImage image(16, 16, QImage::Format_RGB888);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    const int frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    if (frame < 0)
        return QByteArray();
    bytes[frame + 5] = char(height >> 8);
    bytes[frame + 6] = char(height & 0xFF);
    bytes[frame + 7] = char(width >> 8);
    bytes[frame + 8] = char(width & 0xFF);
    return bytes;
}

// A small BMP whose header declares width x height.
inline QByteArray bmpDeclaring(int width, int height)
{
    QImage image(2, 2, QImage::Format_RGB888);
    image.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = char((width >> (8 * i)) & 0xFF);
        bytes[22 + i] = char((height >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// The broken files a picture folder may hold, each named like a picture.
inline bool writeBadFiles(const QDir& folder)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage noise(64, 64, QImage::Format_RGB888);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixelColor(x, y, QColor((x * 37 + y * 11) % 256, (x * y) % 256, (x + y * 53) % 256));
    noise.save(&buffer, "PNG");
    return write(folder.filePath(QStringLiteral("empty.jpg")), QByteArray())
        && write(folder.filePath(QStringLiteral("notes.jpg")), QByteArray("just some text, not a picture\n"))
        && write(folder.filePath(QStringLiteral("truncated.png")), png.left(png.size() / 3))
        && write(folder.filePath(QStringLiteral("vast.bmp")), bmpDeclaring(17000, 17000))
        && write(folder.filePath(QStringLiteral("vast.jpg")), jpegDeclaring(20000, 20000));
}

} // namespace TestPictures
