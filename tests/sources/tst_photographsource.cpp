/*
 * Drives a PhotographSource through opening folders, stepping, the slide show, pausing, resuming
 * and decoding. Fixtures are made afresh per test: a temporary folder, a KeepingSink that collects
 * delivered images, and a source that feeds it. A test writes files, calls setDirectory() and
 * watches two results: photographChanged is emitted during the call, while the picture reaches the
 * sink later and has to be waited for. Scaling and orientation are also checked by calling
 * loadPicture() directly. Some tests run convert, exiftool or ffmpeg through sh and fail where
 * these are not installed.
 */
#include "sources/NoticePicture.h"
#include "sources/PhotographSource.h"
#include "tests/fakes/TestPictures.h"
#include "tests/support/KeepingSink.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

class PhotographSourceTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listsPicturesByNameIgnoringCaseOfExtensions();
    void rejectedOpenLeavesEverythingAsItWas_data();
    void rejectedOpenLeavesEverythingAsItWas();
    void selectionOutsideTheListDoesNothing();
    void steppingStopsAtBothEnds();
    void slideShowWrapsAndTakesANewPaceAtOnce();
    void resumeKeepsThePhotographOnShow();
    void resumeKeepsTheListWhenTheFolderCannotBeReread_data();
    void resumeKeepsTheListWhenTheFolderCannotBeReread();
    void largePhotographsAreReducedToFit_data();
    void largePhotographsAreReducedToFit();
    void reductionIsSmooth();
    void brokenFilesSayTheyCannotBeShown();
    void exifOrientationTurnsPhotographsUpright_data();
    void exifOrientationTurnsPhotographsUpright();
    void laterChoiceReplacesAPictureStillDecoding();
    void slowPicturesShowTheyAreBusy();
    void picturesLargerThanDeclaredStillFit_data();
    void picturesLargerThanDeclaredStillFit();

private:
    QString path(const QString& name) const { return dir->filePath(name); }
    void writePictures(const QStringList& names);
    // Finds the timer by its object name, so renaming it in the source makes this return null.
    QTimer* slideTimer() const { return source->findChild<QTimer*>(QStringLiteral("slideTimer")); }

    // These three are created in init() and deleted in cleanup(), which Qt Test runs around each
    // test function and each of its data rows.
    QTemporaryDir* dir = nullptr;
    KeepingSink* sink = nullptr;
    PhotographSource* source = nullptr;
};

void PhotographSourceTest::init()
{
    dir = new QTemporaryDir;
    sink = new KeepingSink;
    source = new PhotographSource(sink, nullptr);
}

void PhotographSourceTest::cleanup()
{
    // The source goes first because it was given the sink and reads from the folder. Deleting the
    // QTemporaryDir also removes the folder from disk.
    delete source;
    delete sink;
    delete dir;
}

void PhotographSourceTest::writePictures(const QStringList& names)
{
    // The extension picks the format to write: "d.BMP" gives BMP and "a.jpg" gives JPEG.
    for (const QString& name : names) {
        // Qt writes no GIF; the listing does not look inside the files.
        QByteArray format = QFileInfo(name).suffix().toUpper().toLatin1();
        if (format == "JPG")
            format = "JPEG";
        else if (format == "GIF")
            format = "PNG";
        // A failed check returns from this helper, not from the test that called it.
        QVERIFY(TestPictures::writeImage(path(name), QSize(8, 6), format.constData()));
    }
}

void PhotographSourceTest::listsPicturesByNameIgnoringCaseOfExtensions()
{
    // The names mix upper and lower case in both stem and extension, and include a hidden file
    // that must stay out of the list.
    writePictures({ QStringLiteral("b.PNG"), QStringLiteral("a.jpg"), QStringLiteral("C.gif"),
        QStringLiteral(".hidden.png"), QStringLiteral("e.jpeg"), QStringLiteral("d.BMP") });
    // Neither a text file nor a folder with a picture's extension may be listed.
    QVERIFY(TestPictures::write(path(QStringLiteral("c.txt")), "text"));
    QVERIFY(QDir(dir->path()).mkdir(QStringLiteral("folder.jpg")));

    QSignalSpy changed(source, &PhotographSource::photographChanged);
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("b.PNG")));
    // Extensions match in any case, but names sort by character code, so the capital in "C.gif"
    // puts it ahead of "a.jpg".
    const QStringList expected { QStringLiteral("C.gif"), QStringLiteral("a.jpg"), QStringLiteral("b.PNG"),
        QStringLiteral("d.BMP"), QStringLiteral("e.jpeg") };
    QStringList paths;
    for (const QString& name : expected)
        paths.append(path(name));
    QCOMPARE(source->fileNameList(), paths);
    QCOMPARE(source->photographCount(), 5);
    QCOMPARE(changed.size(), 1);
    // The signal's first argument is the index in the list: b.PNG comes third, so 2.
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    QTRY_COMPARE(sink->images.size(), 1);
    QCOMPARE(sink->images.at(0).size(), QSize(8, 6));
}

void PhotographSourceTest::rejectedOpenLeavesEverythingAsItWas_data()
{
    // The folder is relative to the temporary directory, and the name is the file to open in it.
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("cancelled dialog") << "second"
                                      << "";
    QTest::newRow("not a picture") << "second"
                                   << "c.txt";
    QTest::newRow("not in the folder") << "second"
                                       << "z.jpg";
    // The folder holds x.jpg, so this row shows that the chosen name is matched exactly, unlike
    // the extension filter.
    QTest::newRow("case differs") << "second"
                                  << "X.JPG";
    QTest::newRow("empty folder") << "empty"
                                  << "x.jpg";
    QTest::newRow("no such folder") << "missing"
                                    << "x.jpg";
}

void PhotographSourceTest::rejectedOpenLeavesEverythingAsItWas()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    writePictures({ QStringLiteral("a.png"), QStringLiteral("b.png") });
    QDir root(dir->path());
    QVERIFY(root.mkdir(QStringLiteral("second")) && root.mkdir(QStringLiteral("empty")));
    QVERIFY(TestPictures::writeImage(path(QStringLiteral("second/x.jpg")), QSize(4, 4), "JPEG"));
    QVERIFY(TestPictures::write(path(QStringLiteral("second/c.txt")), "text"));
    // A good folder is opened first so that there is a list, an index and a picture for the
    // rejected call to disturb.
    QVERIFY(source->setDirectory(root, QStringLiteral("b.png")));
    QTRY_COMPARE(sink->images.size(), 1);
    const QStringList before = source->fileNameList();

    // Created after the successful open, so both spies start from zero for the rejected one.
    QSignalSpy changed(source, &PhotographSource::photographChanged);
    QSignalSpy opened(source, &PhotographSource::folderOpened);
    QVERIFY(!source->setDirectory(QDir(path(folder)), name));
    QCOMPARE(source->fileNameList(), before);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(sink->images.size(), 1);
    // Stepping back from b.png must reach index 0 of the old list, which shows that the current
    // position survived as well.
    source->previous();
    QCOMPARE(changed.takeFirst().at(0).toInt(), 0);
}

void PhotographSourceTest::selectionOutsideTheListDoesNothing()
{
    QSignalSpy changed(source, &PhotographSource::photographChanged);
    // Nothing has been opened yet, so both steps run on an empty list.
    source->next();
    source->previous();
    writePictures({ QStringLiteral("a.png"), QStringLiteral("b.png") });
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("a.png")));
    QTRY_COMPARE(sink->images.size(), 1);
    // Drops the signal from setDirectory() before the checks on the two selections.
    changed.clear();
    // With two photographs the valid indexes are 0 and 1, so -1 and 2 lie just past either end.
    source->selectPhotograph(-1);
    source->selectPhotograph(2);
    QCOMPARE(changed.size(), 0);
    // Pictures arrive later than the call that asks for them, so an unwanted one gets time to show
    // up before the count is checked.
    QTest::qWait(50);
    QCOMPARE(sink->images.size(), 1);
}

void PhotographSourceTest::steppingStopsAtBothEnds()
{
    writePictures({ QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png") });
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("b.png")));
    QSignalSpy changed(source, &PhotographSource::photographChanged);
    QSignalSpy done(source, &PhotographSource::playDone);
    // A show is running when next() is called, so that the step has something to stop. It is
    // started again below to check previous() in the same way.
    source->play();
    source->next();
    QVERIFY(!slideTimer()->isActive());
    source->next();
    source->play();
    source->previous();
    source->previous();
    source->previous();
    QList<int> ids;
    for (const QList<QVariant>& call : changed)
        ids.append(call.at(0).toInt());
    // From index 1, two steps forward give 2 and 2, and three back give 1, 0 and 0. A step at
    // either end stays there but still emits its index, while play() emits nothing itself.
    QCOMPARE(ids, (QList<int> { 2, 2, 1, 0, 0 }));
    QVERIFY(!slideTimer()->isActive());
    // Ending a show by stepping does not emit playDone. The slide show test gets that signal from
    // stop().
    QCOMPARE(done.size(), 0);
}

void PhotographSourceTest::slideShowWrapsAndTakesANewPaceAtOnce()
{
    writePictures({ QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("c.png") });
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("b.png")));
    QSignalSpy changed(source, &PhotographSource::photographChanged);
    QSignalSpy done(source, &PhotographSource::playDone);
    QTimer* timer = slideTimer();
    QVERIFY(timer);
    source->setPlayInterval(2000);
    source->play();
    QVERIFY(timer->isActive());
    QVERIFY(!timer->isSingleShot());
    QCOMPARE(timer->interval(), 2000);

    // A change of pace during the show must reach the running timer without a new play().
    source->setPlayInterval(5000);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 5000);
    // Fires the timer's signal by name instead of waiting five seconds per slide.
    QMetaObject::invokeMethod(timer, "timeout");
    QMetaObject::invokeMethod(timer, "timeout");
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(timer->interval(), 5000);
    // Stopped, a new pace waits for the next show.
    source->stop();
    source->setPlayInterval(1000);
    QVERIFY(!timer->isActive());
    source->play();
    QCOMPARE(timer->interval(), 1000);

    QList<int> ids;
    for (const QList<QVariant>& call : changed)
        ids.append(call.at(0).toInt());
    // From index 1 the three timeouts give 2, then wrap to 0, then 1.
    QCOMPARE(ids, (QList<int> { 2, 0, 1 }));
    source->stop();
    QVERIFY(!timer->isActive());
    // One playDone for each of the two stop() calls.
    QCOMPARE(done.size(), 2);
}

void PhotographSourceTest::resumeKeepsThePhotographOnShow()
{
    // There is no a.png yet. It is added later to push the other names down the list.
    writePictures({ QStringLiteral("b.png"), QStringLiteral("c.png"), QStringLiteral("d.png") });
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("b.png")));
    QTRY_COMPARE(sink->images.size(), 1);
    // Comes before play() because a step ends a running show.
    source->next();
    // A minute is far longer than the test should take, so the timer is not expected to change the
    // photograph by itself.
    source->setPlayInterval(60000);
    source->play();
    QTRY_COMPARE(sink->images.size(), 2);
    // Pausing turns off the sink's refreshing but leaves the slide timer running.
    source->pauseCapture();
    QVERIFY(!sink->refreshing);
    QVERIFY(slideTimer()->isActive());

    // Nothing changed meanwhile: the same photograph, no new picture, the show goes on.
    QSignalSpy changed(source, &PhotographSource::photographChanged);
    QSignalSpy opened(source, &PhotographSource::folderOpened);
    source->resumeCapture();
    QVERIFY(sink->refreshing);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(opened.size(), 0);
    QVERIFY(slideTimer()->isActive());

    // A picture added before it: the list is read again, the photograph on show stays.
    source->pauseCapture();
    // Sorts before the others, so c.png on show moves from index 1 to 2, which accounts for the
    // one photographChanged below.
    writePictures({ QStringLiteral("a.png") });
    source->resumeCapture();
    QCOMPARE(source->photographCount(), 4);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
    // Allows time for a delivery that must not come: the index changed but the photograph did not,
    // so the sink stays at two images.
    QTest::qWait(50);
    QCOMPARE(sink->images.size(), 2);
    QVERIFY(slideTimer()->isActive());

    // The photograph on show removed: back to the chosen one.
    source->pauseCapture();
    // Leaves a, b and d. The source falls back to b.png, the name given to setDirectory(), now at
    // index 1, and the show ends.
    QVERIFY(QFile::remove(path(QStringLiteral("c.png"))));
    source->resumeCapture();
    QCOMPARE(source->photographCount(), 3);
    QCOMPARE(changed.last().at(0).toInt(), 1);
    QVERIFY(source->fileNameList().at(1).endsWith(QLatin1String("b.png")));
    QVERIFY(!slideTimer()->isActive());
}

void PhotographSourceTest::resumeKeepsTheListWhenTheFolderCannotBeReread_data()
{
    // Holds the name of one file to remove, "*" for all files, or an empty string for the whole
    // folder.
    QTest::addColumn<QString>("removed");
    QTest::newRow("chosen file deleted") << "b.png";
    QTest::newRow("folder emptied") << "*";
    QTest::newRow("folder gone") << "";
}

void PhotographSourceTest::resumeKeepsTheListWhenTheFolderCannotBeReread()
{
    QFETCH(QString, removed);
    QDir root(dir->path());
    // A subfolder, so that the row that removes the folder leaves the temporary directory itself
    // in place.
    QVERIFY(root.mkdir(QStringLiteral("photos")));
    QDir photos(path(QStringLiteral("photos")));
    for (const char* name : { "a.png", "b.png", "c.png" })
        QVERIFY(TestPictures::writeImage(photos.filePath(QString::fromLatin1(name)), QSize(4, 4), "PNG"));
    QVERIFY(source->setDirectory(photos, QStringLiteral("b.png")));
    const QStringList before = source->fileNameList();
    // The show must survive the failed reread, unlike the case where the folder can be read but
    // the photograph on show is gone.
    source->play();

    if (removed.isEmpty())
        QVERIFY(photos.removeRecursively());
    else if (removed == QLatin1String("*"))
        for (const QString& file : photos.entryList(QDir::Files))
            QVERIFY(photos.remove(file));
    else
        QVERIFY(photos.remove(removed));
    QSignalSpy changed(source, &PhotographSource::photographChanged);
    source->resumeCapture();
    QVERIFY(sink->refreshing);
    QCOMPARE(source->fileNameList(), before);
    QCOMPARE(changed.size(), 0);
    QVERIFY(slideTimer()->isActive());
    // Stepping goes on over the kept list: from b.png at index 1 to index 2, whether or not that
    // file still exists.
    QMetaObject::invokeMethod(slideTimer(), "timeout");
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 2);
}

void PhotographSourceTest::largePhotographsAreReducedToFit_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("shown");
    // The bound is 3840x2160 and the smaller ratio wins: 3840/4000 is 0.96 and 2160/3000 is 0.72,
    // so the result is 2880x2160.
    QTest::newRow("4000x3000 jpeg") << QSize(4000, 3000) << QByteArray("JPEG") << QSize(2880, 2160);
    // Here the width decides: 3840/5000 is 0.768, which gives a height of 768.
    QTest::newRow("5000x1000 png") << QSize(5000, 1000) << QByteArray("PNG") << QSize(3840, 768);
    QTest::newRow("1000x2400 bmp") << QSize(1000, 2400) << QByteArray("BMP") << QSize(900, 2160);
    // Exactly at the bound, so nothing is reduced. The next row shows that smaller pictures are
    // not enlarged either.
    QTest::newRow("3840x2160 jpeg") << QSize(3840, 2160) << QByteArray("JPEG") << QSize(3840, 2160);
    QTest::newRow("1024x768 png") << QSize(1024, 768) << QByteArray("PNG") << QSize(1024, 768);
}

void PhotographSourceTest::largePhotographsAreReducedToFit()
{
    QFETCH(QSize, stored);
    QFETCH(QByteArray, format);
    QFETCH(QSize, shown);
    const QString name
        = QStringLiteral("photo.") + QString::fromLatin1(format).toLower().replace("jpeg", "jpg");
    QVERIFY(TestPictures::writeImage(path(name), stored, format.constData()));
    QVERIFY(source->setDirectory(QDir(dir->path()), name));
    QTRY_COMPARE(sink->images.size(), 1);
    QCOMPARE(sink->images.at(0).size(), shown);
}

void PhotographSourceTest::reductionIsSmooth()
{
    // One-pixel black and white stripes halve into grey when reduced smoothly.
    QImage stripes(7680, 100, QImage::Format_Grayscale8);
    for (int y = 0; y < stripes.height(); ++y) {
        uchar* line = stripes.scanLine(y);
        for (int x = 0; x < stripes.width(); ++x)
            line[x] = x % 2 ? 255 : 0;
    }
    QVERIFY(stripes.save(path(QStringLiteral("stripes.png"))));
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("stripes.png")));
    QTRY_COMPARE(sink->images.size(), 1);
    const QImage shown = sink->images.at(0);
    QCOMPARE(shown.size(), QSize(3840, 50));
    // Averaging 0 and 255 gives about 127, while picking single pixels would give pure black or
    // white. The range leaves room for different smoothing filters.
    const int grey = qGray(shown.pixel(1000, 25));
    QVERIFY2(grey > 100 && grey < 155, qPrintable(QString::number(grey)));
}

void PhotographSourceTest::brokenFilesSayTheyCannotBeShown()
{
    QVERIFY(TestPictures::writeBadFiles(QDir(dir->path())));
    // PNG data under a .gif name: the content must decide how it is decoded, not the extension.
    QVERIFY(TestPictures::writeImage(path(QStringLiteral("png-named.gif")), QSize(5, 3), "PNG"));
    // empty.jpg has to sort first, because the loop below takes the opened photograph as index 0
    // and reaches the others with next().
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("empty.jpg")));
    // The five bad files and the misnamed PNG are all listed, since listing does not depend on
    // whether a file decodes.
    QCOMPARE(source->photographCount(), 6);
    const QStringList names = source->fileNameList();
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0)
            source->next();
        // Waits for each picture before stepping on. A later choice replaces one still decoding,
        // and then images and names would no longer line up by index.
        QTRY_COMPARE(sink->images.size(), i + 1);
        const QImage shown = sink->images.at(i);
        const bool real = names.at(i).endsWith(QLatin1String("png-named.gif"));
        // A file that cannot be decoded still delivers an image: a notice of fixed size that
        // carries the file's name.
        QCOMPARE(shown.size(), real ? QSize(5, 3) : NoticePicture::size);
        if (!real)
            QCOMPARE(shown,
                NoticePicture::draw(
                    QStringLiteral("This picture cannot be shown."), QFileInfo(names.at(i)).fileName()));
    }
}

namespace {
// ImageMagick's operation that stores an upright picture so that Exif orientation n shows it
// upright again.
const char* const storedAs[9] = { nullptr, nullptr, "-flop", "-rotate 180", "-flip", "-transpose",
    "-rotate 270", "-transverse", "-rotate 90" };

bool run(const QString& command)
{
    // The shell is needed for the quoting and escaped parentheses in the commands. A program that
    // fails, crashes or cannot be started gives a nonzero result, so false.
    return QProcess::execute(QStringLiteral("sh"), { QStringLiteral("-c"), command }) == 0;
}

// The upright picture's quadrants: red, green above blue, yellow, in a landscape 2:1 frame.
bool showsUpright(const QImage& image, int darkness)
{
    // Catches a missing quarter turn, which would leave the frame 1:2.
    if (image.width() != 2 * image.height())
        return false;
    const int w = image.width();
    const int h = image.height();
    // Scales the full-strength colour by darkness, so 255 becomes 128 at darkness 128. The
    // tolerance of 48 absorbs JPEG losses yet keeps 128 and 255 apart.
    const auto near = [darkness](QColor c, int r, int g, int b) {
        return std::abs(c.red() - r * darkness / 255) < 48 && std::abs(c.green() - g * darkness / 255) < 48
            && std::abs(c.blue() - b * darkness / 255) < 48;
    };
    // Samples the centre of each quadrant, away from the edges where compression and scaling mix
    // colours.
    return near(image.pixelColor(w / 4, h / 4), 255, 0, 0)
        && near(image.pixelColor(3 * w / 4, h / 4), 0, 255, 0)
        && near(image.pixelColor(w / 4, 3 * h / 4), 0, 0, 255)
        && near(image.pixelColor(3 * w / 4, 3 * h / 4), 255, 255, 0);
}
} // namespace

void PhotographSourceTest::exifOrientationTurnsPhotographsUpright_data()
{
    QTest::addColumn<int>("orientation");
    for (int n = 1; n <= 8; ++n)
        QTest::newRow(qPrintable(QStringLiteral("orientation %1").arg(n))) << n;
}

void PhotographSourceTest::exifOrientationTurnsPhotographsUpright()
{
    QFETCH(int, orientation);
    // Made by ImageMagick and tagged by exiftool, with an embedded thumbnail of darker colours so
    // that the test sees which picture was decoded.
    const QString quadrants = QStringLiteral(
        "convert \\( -size %1x%2 xc:'rgb(%3,0,0)' xc:'rgb(0,%3,0)' +append \\) "
        "\\( -size %1x%2 xc:'rgb(0,0,%3)' xc:'rgb(%3,%3,0)' +append \\) -append %4 -quality 95 '%5'");
    // Orientation 1 needs no operation, so its null entry becomes an empty string. Orientation 6,
    // for example, stores the picture rotated by 270 degrees.
    const QString op = QString::fromLatin1(storedAs[orientation] ? storedAs[orientation] : "");
    const QString photo = path(QStringLiteral("photo.jpg"));
    const QString thumb = path(QStringLiteral("thumb.jpg"));
    // Each quadrant is 800x400, so the upright photograph is 1600x800. The last arg() takes two
    // strings at once to fill the operation and the file name.
    QVERIFY(run(quadrants.arg(800).arg(400).arg(255).arg(op, photo)));
    // The thumbnail is 160x80 with colours at 128 instead of 255.
    QVERIFY(run(quadrants.arg(80).arg(40).arg(128).arg(op, thumb)));
    // The single quotes keep the shell from treating "<" as a redirection, and -n makes exiftool
    // take the orientation as a number.
    QVERIFY(
        run(QStringLiteral("exiftool -q -n -overwrite_original -Orientation=%1 '-ThumbnailImage<=%2' '%3'")
                .arg(orientation)
                .arg(thumb, photo)));

    // 1600x800 is within the largest size, and full-strength colours show that the photograph
    // itself was decoded.
    QVERIFY(showsUpright(PhotographSource::loadPicture(photo, PhotographSource::largestPicture), 255));
    // Reduced in the decoder, the bound applies to the picture as shown.
    const QImage reduced = PhotographSource::loadPicture(photo, QSize(400, 400));
    // 1600x800 shrinks by four. The bright colours checked next rule out the embedded thumbnail,
    // which is smaller than this.
    QCOMPARE(reduced.size(), QSize(400, 200));
    QVERIFY(showsUpright(reduced, 255));
    // A thumbnail comes from the embedded one, turned like the photograph.
    const QImage thumbnail = PhotographSource::loadPicture(photo, QSize(56, 50));
    // 160x80 is limited by width: 56/160 is 0.35, which gives 56x28. Orientations 5 to 8 are
    // stored as 80x160, and applying the bound before the turn would give 25x50 and so 50x25.
    QCOMPARE(thumbnail.size(), QSize(56, 28));
    // Darkness 128 matches the embedded thumbnail and not the photograph.
    QVERIFY(showsUpright(thumbnail, 128));

    // The same photograph through the whole path, from folder to sink, must arrive upright too.
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("photo.jpg")));
    QTRY_COMPARE(sink->images.size(), 1);
    QVERIFY(showsUpright(sink->images.at(0), 255));
}

void PhotographSourceTest::laterChoiceReplacesAPictureStillDecoding()
{
    // A large picture full of detail, meant to be still decoding when the next choices are made.
    // The name prefixes fix the order in the list.
    QVERIFY(run(QStringLiteral("convert -size 6000x6000 plasma:fractal -quality 90 '%1'")
                    .arg(path(QStringLiteral("a-large.jpg")))));
    QVERIFY(TestPictures::writeImage(path(QStringLiteral("b-small.png")), QSize(8, 6), "PNG"));
    // A size different from b-small.png, so that the delivered image tells which file it came
    // from.
    QVERIFY(TestPictures::writeImage(path(QStringLiteral("c-small.png")), QSize(9, 7), "PNG"));
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("a-large.jpg")));
    // Both steps follow at once, without waiting for a picture, so the first two choices are out
    // of date before they can be shown.
    source->next();
    source->next();
    QTRY_VERIFY(!sink->images.isEmpty());
    // Gives the replaced pictures time to arrive, which would raise the count above one.
    QTest::qWait(1000);
    QCOMPARE(sink->images.size(), 1);
    QCOMPARE(sink->images.at(0).size(), QSize(9, 7));
}

void PhotographSourceTest::slowPicturesShowTheyAreBusy()
{
    // Cheap on disk, costly to decode.
    QVERIFY(run(QStringLiteral("ffmpeg -v error -nostdin -f lavfi -i color=white:s=15000x15000 -frames:v 1 "
                               "-pix_fmt gray '%1'")
                    .arg(path(QStringLiteral("vast.png")))));
    QVERIFY(TestPictures::writeImage(path(QStringLiteral("small.png")), QSize(8, 6), "PNG"));
    QSignalSpy busy(source, &PhotographSource::busyChanged);
    QVERIFY(source->setDirectory(QDir(dir->path()), QStringLiteral("small.png")));
    QTRY_COMPARE(sink->images.size(), 1);
    // Waits beyond the delivery so that a delayed busy signal would be caught: a quick picture
    // must not emit one.
    QTest::qWait(400);
    QCOMPARE(busy.size(), 0);

    source->next();
    // The usual wait of five seconds may be too short for 15000x15000 pixels.
    QTRY_COMPARE_WITH_TIMEOUT(sink->images.size(), 2, 30000);
    // The height is the tighter limit for a square: 15000 becomes 2160 on both sides.
    QCOMPARE(sink->images.at(1).size(), QSize(2160, 2160));
    // One slow picture gives one pair, true and then false, and both have been emitted by the time
    // the image is in the sink.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(busy.at(0).at(0).toBool(), true);
    QCOMPARE(busy.at(1).at(0).toBool(), false);
}

// GIFs whose screen is far larger than the image they declare first, found by fuzz_photograph.
void PhotographSourceTest::picturesLargerThanDeclaredStillFit_data()
{
    QTest::addColumn<QByteArray>("file");
    // The length is passed because the data contains zero bytes, at which the constructor would
    // otherwise stop. It has to be kept in step with the bytes.
    QTest::newRow("12x12 image on a 12x16396 screen") << QByteArray(
        "GIF89a\x0c\x00\x0c\x40\xf0\x00\x00\x00\x00\x80\x00\x00\x00\x21\xf9\x00\x04\x00\x00"
        "\x00\x00\x00\x2c\x00\x00\x00\x00\x0c\x00\x0c\x00\x00\x02\x0a\xb4\x0f\xa3\x9c\x94\x15\x00\x3b",
        48);
    QTest::newRow("0x68 image on a 16396x68 screen") << QByteArray(
        "GIF89a\x0c\x40\x44\x00\x00\x00\x00\x2c\x00\x00\x00\x25\x00\x00\x00\x00\x2c\x00\x00\x00\x00"
        "\x9c\x95\x15\x00\x3b",
        32);
}

void PhotographSourceTest::picturesLargerThanDeclaredStillFit()
{
    QFETCH(QByteArray, file);
    QFile gif(path(QStringLiteral("screen.gif")));
    QVERIFY(gif.open(QIODevice::WriteOnly) && gif.write(file) == file.size());
    // Closing flushes the data before loadPicture() opens the file by name.
    gif.close();
    // Covers the size used for showing and a small one like that used for thumbnails.
    const QSize bounds[] = { PhotographSource::largestPicture, QSize(56, 50) };
    for (const QSize& bound : bounds) {
        const QImage picture = PhotographSource::loadPicture(gif.fileName(), bound);
        // A null image has size 0x0 and would pass the bounds check below, so it is ruled out
        // first.
        QVERIFY(!picture.isNull());
        QVERIFY2(picture.width() <= bound.width() && picture.height() <= bound.height(),
            qPrintable(QStringLiteral("%1x%2").arg(picture.width()).arg(picture.height())));
    }
}

// Sets up a full application object, unlike the guiless main of the live source test. The moc
// include below serves the Q_OBJECT class defined in this .cpp file.
QTEST_MAIN(PhotographSourceTest)
#include "tst_photographsource.moc"
