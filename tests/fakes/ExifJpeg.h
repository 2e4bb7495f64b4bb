#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>

// JPEG files like a camera's: an Exif block (APP1) right after the start marker whose second
// directory (IFD1) points at an embedded JPEG thumbnail. The layout fields let a test make the
// block lie; left at -1 they tell the truth.
class ExifJpeg
{
public:
    struct Layout
    {
        bool littleEndian = false;
        qint64 thumbnailOffset = -1; // from the start of the TIFF header
        qint64 thumbnailLength = -1;
        qint64 secondDirectory = -1;
    };

    static QByteArray encode(const QImage& image, int quality = 90)
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
        return bytes;
    }

    static QByteArray withThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail)
    {
        return withThumbnail(jpeg, thumbnail, Layout());
    }

    static QByteArray withThumbnail(const QByteArray& jpeg, const QByteArray& thumbnail, const Layout& layout)
    {
        const bool little = layout.littleEndian;
        QByteArray tiff;
        const auto u16 = [&](quint32 value) {
            const char bytes[] = { char(value >> 8), char(value) };
            tiff.append(little ? bytes[1] : bytes[0]).append(little ? bytes[0] : bytes[1]);
        };
        const auto u32 = [&](quint32 value) {
            const quint32 high = value >> 16;
            const quint32 low = value & 0xffff;
            u16(little ? low : high);
            u16(little ? high : low);
        };
        const auto entry = [&](quint32 tag, quint32 type, quint32 value) {
            u16(tag);
            u16(type);
            u32(1);
            if (type == 3) {
                u16(value);
                u16(0);
            } else {
                u32(value);
            }
        };
        const quint32 second = 8 + 2 + 12 + 4;
        const quint32 thumbnailAt = second + 2 + 3 * 12 + 4;
        tiff.append(little ? "II" : "MM");
        u16(42);
        u32(8);
        u16(1);
        entry(0x0112, 3, 1); // orientation: as stored
        u32(layout.secondDirectory < 0 ? second : quint32(layout.secondDirectory));
        u16(3);
        entry(0x0103, 3, 6); // compression: JPEG
        entry(0x0201, 4, layout.thumbnailOffset < 0 ? thumbnailAt : quint32(layout.thumbnailOffset));
        entry(0x0202, 4,
            layout.thumbnailLength < 0 ? quint32(thumbnail.size()) : quint32(layout.thumbnailLength));
        u32(0);
        tiff.append(thumbnail);

        const int blockLength = 2 + 6 + tiff.size();
        QByteArray block("\xff\xe1", 2);
        block.append(char(blockLength >> 8)).append(char(blockLength));
        block.append("Exif\0\0", 6).append(tiff);
        return jpeg.left(2) + block + jpeg.mid(2);
    }
};
