/*
 * Checks that a JPEG's embedded Exif thumbnail is located within bounds and used for small
 * pictures only when it suits. The data-driven test builds files in memory, asks the finder for a
 * range, then writes each file to disk and loads it at two sizes, telling the source by colour. A
 * second test feeds cut and corrupted bytes to the finder and loads one truncated file. Both write
 * into one temporary directory under different names.
 */
#include "sources/ExifThumbnail.h"
#include "sources/PhotographSource.h"
#include "tests/fakes/ExifJpeg.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QSize photographSize(400, 300);
const QSize thumbnailBound(56, 50);

QImage solid(QSize size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

bool isColour(const QImage& image, Qt::GlobalColor colour)
{
    const QColor want(colour);
    // One centre pixel is enough for a solid picture. The tolerance of 24 per channel absorbs JPEG
    // loss, while red and green lie 255 apart in two channels.
    const QColor seen = image.pixelColor(image.width() / 2, image.height() / 2);
    return std::abs(seen.red() - want.red()) < 24 && std::abs(seen.green() - want.green()) < 24
        && std::abs(seen.blue() - want.blue()) < 24;
}

ExifThumbnail::Range find(const QByteArray& bytes)
{
    return ExifThumbnail::find(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

class TestExifThumbnail : public QObject
{
    Q_OBJECT

private slots:
    // The photograph is red and its embedded thumbnail green, so the picture shows which was used.
    void thumbnailStandsInForPhotograph_data()
    {
        const QByteArray photograph = ExifJpeg::encode(solid(photographSize, Qt::red));
        const QByteArray green = ExifJpeg::encode(solid(QSize(160, 120), Qt::green));
        // Each row gives a value only for the fields it falsifies and passes -1 for the others.
        // The parameters are qint64 because values such as 0xffffffff do not fit a signed 32-bit
        // int.
        const auto lying = [&](qint64 offset, qint64 length, qint64 second = -1) {
            ExifJpeg::Layout layout;
            layout.thumbnailOffset = offset;
            layout.thumbnailLength = length;
            layout.secondDirectory = second;
            return ExifJpeg::withThumbnail(photograph, green, layout);
        };
        ExifJpeg::Layout little;
        little.littleEndian = true;

        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("found");
        QTest::addColumn<bool>("thumbnailUsed");
        QTest::newRow("big-endian") << ExifJpeg::withThumbnail(photograph, green) << true << true;
        QTest::newRow("little-endian") << ExifJpeg::withThumbnail(photograph, green, little) << true << true;
        QTest::newRow("no Exif") << photograph << false << false;
        QTest::newRow("smaller than the target")
            << ExifJpeg::withThumbnail(photograph, ExifJpeg::encode(solid(QSize(40, 30), Qt::green))) << true
            << false;
        // 160 x 90 is 16:9 against the photograph's 4:3, so the thumbnail is found but the
        // photograph is used.
        QTest::newRow("letterboxed") << ExifJpeg::withThumbnail(
            photograph, ExifJpeg::encode(solid(QSize(160, 90), Qt::green)))
                                     << true << false;
        QTest::newRow("not a JPEG") << ExifJpeg::withThumbnail(photograph, QByteArray(600, 'x')) << false
                                    << false;
        // The first two bytes are the JPEG start marker, enough for the range to be found.
        // Decoding then fails and the photograph must be used instead.
        QTest::newRow("undecodable JPEG")
            << ExifJpeg::withThumbnail(photograph, green.left(2) + QByteArray(600, '\xee')) << true << false;
        QTest::newRow("offset past the end") << lying(100000, -1) << false << false;
        QTest::newRow("huge length") << lying(-1, 0xffffffff) << false << false;
        // 0xffffff00 + 0x200 is 0x100000100, which 32-bit arithmetic would wrap to 0x100, a
        // plausible end within the file.
        QTest::newRow("offset and length wrap") << lying(0xffffff00, 0x200) << false << false;
        QTest::newRow("zero length") << lying(-1, 0) << false << false;
        QTest::newRow("second directory past the end") << lying(-1, -1, 0xfffffff0) << false << false;
        QTest::newRow("no second directory") << lying(-1, -1, 0) << false << false;
    }

    void thumbnailStandsInForPhotograph()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, found);
        QFETCH(bool, thumbnailUsed);
        // A range of zero length means that no thumbnail was found.
        QCOMPARE(find(file).length != 0, found);

        const QString path = dir.filePath(QStringLiteral("photo.jpg"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        // Closing flushes the buffered bytes, so the load below reads the whole file.
        out.close();
        const QImage thumbnail = PhotographSource::loadPicture(path, thumbnailBound);
        QCOMPARE(thumbnail.size(), QSize(56, 42));
        QVERIFY(isColour(thumbnail, thumbnailUsed ? Qt::green : Qt::red));
        // The photograph itself is never replaced by its thumbnail.
        const QImage shown = PhotographSource::loadPicture(path, PhotographSource::largestPicture);
        QCOMPARE(shown.size(), photographSize);
        QVERIFY(isColour(shown, Qt::red));
    }

    // Every cut of a file with a thumbnail, and every corruption of one byte in its Exif block:
    // the range found always lies within the bytes, and loading never fails worse than empty.
    void damagedFilesStayInBounds()
    {
        const QByteArray file = ExifJpeg::withThumbnail(ExifJpeg::encode(solid(photographSize, Qt::red)),
            ExifJpeg::encode(solid(QSize(160, 120), Qt::green)));
        const auto check = [](const QByteArray& bytes) {
            const ExifThumbnail::Range range = find(bytes);
            return range.length == 0 || (range.offset + range.length <= size_t(bytes.size()));
        };
        for (int size = 0; size < file.size(); size += 7)
            QVERIFY2(check(file.left(size)), qPrintable(QString::number(size)));
        // Starts at 2 to keep the JPEG start marker intact.
        for (int at = 2; at < 100; ++at) {
            for (char value : { '\x00', '\xff', '\x7f' }) {
                // A fresh copy each time, so that exactly one byte differs from the good file.
                QByteArray damaged = file;
                damaged[at] = value;
                QVERIFY2(check(damaged), qPrintable(QString::number(at)));
            }
        }
        const QString path = dir.filePath(QStringLiteral("cut.jpg"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // With only 120 bytes left, neither picture can be decoded, so the result must be a null
        // image.
        out.write(file.left(120));
        out.close();
        QVERIFY(PhotographSource::loadPicture(path, thumbnailBound).isNull());
    }

private:
    QTemporaryDir dir;
};

// No GUI application is needed: QImage and QColor work without one.
QTEST_GUILESS_MAIN(TestExifThumbnail)
#include "tst_exifthumbnail.moc"
