/*
 * Checks the images in the Qt resources under :/icons against a text table of paths and sizes. The
 * data functions turn that table into one row per image or button name, and the test slot of the
 * matching name runs once for each row. Sizes, the @2x drawings and the button states are checked
 * by loading images from listed paths; a walk over the resource tree goes the other way and finds
 * images the table lacks. The table is read again at each use, so no state passes between tests.
 */
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QtTest>

// The table in skin_images.txt is the contract between the skin and the code that names its images:
// the layout places controls at fixed positions that assume these sizes.
class SkinTest : public QObject
{
    Q_OBJECT

private slots:
    void imageAtStatedSize_data();
    void imageAtStatedSize();
    void doubleSizeImage_data();
    void doubleSizeImage();
    void noImageOutsideTheTable();
    void buttonStatesDiffer_data();
    void buttonStatesDiffer();
    void unnamedMaskHasNoSymbol();

private:
    struct Entry
    {
        QString path;
        QSize size;
    };
    static QList<Entry> table();
    static QString doubleSizePath(const QString& path);
};

QString SkinTest::doubleSizePath(const QString& path)
{
    const QString png = QStringLiteral(".png");
    return (path.endsWith(png) ? path.chopped(png.size()) : path) + QStringLiteral("@2x") + png;
}

// An unreadable file or a line without exactly three fields gives an empty list; the checks in the
// callers turn that into a test failure.
QList<SkinTest::Entry> SkinTest::table()
{
    QList<Entry> entries;
    QFile file(QStringLiteral(SKIN_IMAGES));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning("cannot read %s", SKIN_IMAGES);
        return entries;
    }
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        if (fields.size() != 3) {
            qWarning("malformed line: %s", qPrintable(line));
            return {};
        }
        // A width or height that is no number becomes 0 here, so its row fails later in the size
        // comparison.
        entries.append({ fields[0], QSize(fields[1].toInt(), fields[2].toInt()) });
    }
    return entries;
}

void SkinTest::imageAtStatedSize_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    const QList<Entry> entries = table();
    // Without this check an empty table would add no rows, and no image would be looked at.
    QVERIFY(entries.size() > 300);
    for (const Entry& e : entries)
        QTest::newRow(qPrintable(e.path)) << e.path << e.size;
}

void SkinTest::imageAtStatedSize()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QImage image(path);
    QVERIFY2(!image.isNull(), qPrintable(path + " is missing"));
    QCOMPARE(image.size(), size);
}

void SkinTest::doubleSizeImage_data()
{
    imageAtStatedSize_data();
}

// The high-DPI drawing of every image: twice the size, and the same picture, so that its average
// over each 2 x 2 block comes close to the 1x drawing.
void SkinTest::doubleSizeImage()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const QString doublePath = doubleSizePath(path);
    // Premultiplying zeroes the colour of fully transparent pixels, so colour hidden under them
    // does not count as a difference.
    const QImage image = QImage(doublePath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!image.isNull(), qPrintable(doublePath + " is missing"));
    QCOMPARE(image.size(), size * 2);
    const QImage single = QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    qint64 difference = 0;
    for (int y = 0; y < single.height(); ++y) {
        for (int x = 0; x < single.width(); ++x) {
            // Pixel (3, 5) of the single drawing is set against (6, 10), (7, 10), (6, 11) and (7,
            // 11) of the double one.
            const QRgb block[] = { image.pixel(2 * x, 2 * y), image.pixel(2 * x + 1, 2 * y),
                image.pixel(2 * x, 2 * y + 1), image.pixel(2 * x + 1, 2 * y + 1) };
            const QRgb one = single.pixel(x, y);
            for (int shift : { 0, 8, 16, 24 }) {
                int sum = 0;
                for (QRgb p : block)
                    sum += (p >> shift) & 0xff;
                // Block values 10, 20, 30 and 40 sum to 100 and average 25; against 28 in the
                // single drawing they add 3.
                difference += qAbs(sum / 4 - int((one >> shift) & 0xff));
            }
        }
    }
    // Edges fall differently at twice the resolution; another picture would differ by tens.
    const double mean = double(difference) / (4.0 * single.width() * single.height());
    // If the single drawing fails to load, the mean is 0 / 0, which is not a number and fails this
    // comparison too.
    QVERIFY2(mean < 8.0, qPrintable(QStringLiteral("differs by %1 on average").arg(mean)));
}

void SkinTest::noImageOutsideTheTable()
{
    QSet<QString> listed;
    for (const Entry& e : table()) {
        listed.insert(e.path);
        listed.insert(doubleSizePath(e.path));
    }
    int found = 0;
    QDirIterator it(
        QStringLiteral(":/icons"), { QStringLiteral("*.png") }, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QVERIFY2(listed.contains(path), qPrintable(path + " is not in the table"));
        ++found;
    }
    // Each table row stands for two files, so this bound is twice the one on the row count.
    QVERIFY(found > 600);
}

void SkinTest::buttonStatesDiffer_data()
{
    QTest::addColumn<QString>("name");
    QStringList names;
    for (const Entry& e : table()) {
        if (e.path.startsWith(QLatin1String(":/icons/Normal/")))
            names.append(QFileInfo(e.path).completeBaseName());
    }
    QCOMPARE(names.size(), 86);
    for (const QString& name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void SkinTest::buttonStatesDiffer()
{
    QFETCH(QString, name);
    // Converting to one format makes the comparisons below weigh pixels, not the way each file
    // happens to be stored.
    const auto load = [&](const char* state) {
        return QImage(QStringLiteral(":/icons/%1/%2.png").arg(QLatin1String(state), name))
            .convertToFormat(QImage::Format_ARGB32);
    };
    const QImage normal = load("Normal");
    const QImage over = load("Over");
    const QImage click = load("Click");
    QVERIFY(!normal.isNull() && !over.isNull() && !click.isNull());
    QVERIFY2(normal != over, "hover looks like normal");
    QVERIFY2(normal != click, "pressed looks like normal");
    QVERIFY2(over != click, "pressed looks like hover");
}

void SkinTest::unnamedMaskHasNoSymbol()
{
    // No mask has the empty icon name; its symbol must draw nothing.
    QVERIFY(QImage(QStringLiteral(":/icons/OSD/OSD_MASK_.png")).isNull());
}

QTEST_GUILESS_MAIN(SkinTest)
#include "tst_skin.moc"
