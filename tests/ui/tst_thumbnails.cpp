/*
 * Drives a thumbnail strip, its slider and a photograph source together against folders of
 * generated pictures. Files go in through the source's setDirectory, the strip lays out one button
 * per file, and decoded pictures reach the buttons later through the event loop. Layout, selection
 * and scrolling are therefore checked straight after a call, while picture checks first wait with
 * QTRY_VERIFY on allLoaded. The objects are rebuilt around each test function and data row, so no
 * scroll position or selection carries over.
 */
#include "sources/PhotographSource.h"
#include "tests/fakes/TestPictures.h"
#include "tests/support/KeepingSink.h"
#include "ui/ThumbnailButton.h"
#include "ui/ThumbnailWidget.h"
#include "widgets/HorizontalSlider.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class ThumbnailsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and again before each data row, so the tests
    // start with an empty strip.
    void init();
    void cleanup();
    void stripShowsWhatFitsCentred_data();
    void stripShowsWhatFitsCentred();
    // Ten buttons fit in the 800-pixel strip, so selecting 14 scrolls to 5 to 14 and selecting 2
    // then scrolls back to 2 to 11.
    void selectionScrollsIntoViewAndFramesRed();
    void clickingAThumbnailSelectsIt();
    void refreshAfterScrollingStartsAtTheFirst();
    void loaderFillsEveryButton();
    void brokenFilesGiveEmptyThumbnails();
    void deliversInStripOrder();
    void refreshesDuringALoad();

private:
    // The small default size keeps decoding short for tests that look at layout alone; a test that
    // needs a slow load passes a larger size.
    void openFolder(const QString& name, int count, QSize size = QSize(8, 6));
    // The list is in strip order, so a button's index is also its file's index in the source.
    QList<ThumbnailButton*> buttons() const { return strip->thumbnailButtons(); }
    // Indices of the buttons the strip has not hidden, in strip order.
    QList<int> shown() const;
    bool allLoaded() const;

    // The objects below live for one test function or data row: init makes them and cleanup
    // deletes them. The slider and the strip belong to the canvas.
    QTemporaryDir* dir = nullptr;
    KeepingSink sink;
    PhotographSource* source = nullptr;
    QWidget* canvas = nullptr;
    HorizontalSlider* slider = nullptr;
    ThumbnailWidget* strip = nullptr;
};

void ThumbnailsTest::init()
{
    dir = new QTemporaryDir;
    source = new PhotographSource(&sink, nullptr);
    canvas = new QWidget;
    slider = new HorizontalSlider(QImage(), canvas);
    strip = new ThumbnailWidget(source, slider, canvas);
    // At 800 pixels ten buttons fit, which the index lists and positions in the tests depend on.
    strip->setFixedSize(800, 60);
}

void ThumbnailsTest::cleanup()
{
    // The canvas goes first and takes the slider and strip with it, so the widgets are gone before
    // the source they were given. The folder is removed last, after its reader.
    delete canvas;
    delete source;
    delete dir;
}

// Makes a subfolder of flat-coloured pictures and opens it at the first. A second call with
// another name leaves the earlier folder in place. A QVERIFY failing here ends this helper, not
// the test that called it.
void ThumbnailsTest::openFolder(const QString& name, int count, QSize size)
{
    QDir root(dir->path());
    QVERIFY(root.mkpath(name));
    QDir folder(root.filePath(name));
    // Names are padded to three digits (p000, p001, p010), so sorting by name gives the same order
    // as the index.
    for (int i = 0; i < count; ++i)
        QVERIFY(TestPictures::writeImage(
            folder.filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'))), size, "PNG",
            QColor::fromHsv(i * 7 % 360, 200, 200)));
    QVERIFY(source->setDirectory(folder, QStringLiteral("p000.png")));
}

// Asks isHidden rather than isVisible, because the canvas is not shown in these tests and
// isVisible would be false for its children.
QList<int> ThumbnailsTest::shown() const
{
    QList<int> indices;
    const QList<ThumbnailButton*> all = buttons();
    for (int i = 0; i < all.size(); ++i)
        if (!all.at(i)->isHidden())
            indices.append(i);
    return indices;
}

// Also true for a strip without buttons, so callers open a folder first. hasImage tells that a
// result has arrived, even an empty one from a file that could not be decoded.
bool ThumbnailsTest::allLoaded() const
{
    const QList<ThumbnailButton*> all = buttons();
    return std::all_of(all.begin(), all.end(), [](ThumbnailButton* b) { return b->hasImage(); });
}

void ThumbnailsTest::stripShowsWhatFitsCentred_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("visible");
    QTest::addColumn<int>("firstX");
    // Buttons are 56 wide and stand 66 apart, and the row is centred with a 66-pixel step per
    // button: (800 - 10 * 66) / 2 = 70, and for three files (800 - 3 * 66) / 2 = 301.
    QTest::newRow("20 files") << 800 << 20 << 10 << 70;
    QTest::newRow("3 files") << 800 << 3 << 3 << 301;
    // The narrowest strip that still shows a button: 156 is one 66-pixel step plus 90, and (156 -
    // 66) / 2 = 45. One pixel less shows none.
    QTest::newRow("156 pixels") << 156 << 5 << 1 << 45;
    QTest::newRow("155 pixels") << 155 << 5 << 0 << 0;
    QTest::newRow("50 pixels") << 50 << 5 << 0 << 0;
}

void ThumbnailsTest::stripShowsWhatFitsCentred()
{
    QFETCH(int, width);
    QFETCH(int, files);
    QFETCH(int, visible);
    QFETCH(int, firstX);
    strip->setFixedSize(width, 60);
    openFolder(QStringLiteral("f"), files);
    QCOMPARE(buttons().size(), files);
    QCOMPARE(shown().size(), visible);
    // The slider's value is the index of the first shown button, so its maximum is the number of
    // files that do not fit: 20 - 10 = 10, or 5 when none of five fit.
    QCOMPARE(slider->maximum(), files - visible);
    for (int i = 0; i < visible; ++i) {
        QCOMPARE(buttons().at(i)->pos(), QPoint(firstX + 66 * i, 5));
        QCOMPARE(buttons().at(i)->size(), QSize(56, 50));
    }
    QVERIFY(buttons().at(0)->isChecked());
}

void ThumbnailsTest::selectionScrollsIntoViewAndFramesRed()
{
    openFolder(QStringLiteral("f"), 20);
    QCOMPARE(shown().first(), 0);
    source->selectPhotograph(14);
    // Scrolling goes just far enough: 14 becomes the last of ten, so the first is 14 - 9 = 5, and
    // its button stands in slot 9 at 70 + 9 * 66 = 664.
    QCOMPARE(shown(), (QList<int> { 5, 6, 7, 8, 9, 10, 11, 12, 13, 14 }));
    QCOMPARE(buttons().at(14)->pos(), QPoint(70 + 9 * 66, 5));
    QCOMPARE(slider->value(), 5);
    QVERIFY(buttons().at(14)->isChecked());
    QVERIFY(!buttons().at(0)->isChecked());
    // Column 1 at half height lies on the button's frame, outside the picture: red for the
    // selected button, gray for its neighbour.
    QCOMPARE(buttons().at(14)->grab().toImage().pixel(1, 25), QColor(Qt::red).rgb());
    QCOMPARE(buttons().at(13)->grab().toImage().pixel(1, 25), QColor(Qt::gray).rgb());

    source->selectPhotograph(2);
    // A selection left of the shown range becomes the first button, instead of the last as when
    // scrolling right.
    QCOMPARE(shown(), (QList<int> { 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }));
    QCOMPARE(buttons().at(2)->x(), 70);
    QCOMPARE(slider->value(), 2);
    source->selectPhotograph(7);
    // 7 already lies within 2 to 11, so the strip stays where it is.
    QCOMPARE(shown().first(), 2);
}

void ThumbnailsTest::clickingAThumbnailSelectsIt()
{
    openFolder(QStringLiteral("f"), 20);
    QSignalSpy changed(source, &PhotographSource::photographChanged);
    QTest::mouseClick(buttons().at(3), Qt::LeftButton);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), 3);
    QVERIFY(buttons().at(3)->isChecked());
}

void ThumbnailsTest::refreshAfterScrollingStartsAtTheFirst()
{
    openFolder(QStringLiteral("fifty"), 50);
    // Emits the signal directly, as a drag would, without moving the slider's own value. 40 is the
    // furthest position: 50 files less the ten shown.
    emit slider->valueChanged(40);
    QCOMPARE(shown().first(), 40);
    QCOMPARE(shown().size(), 10);
    openFolder(QStringLiteral("five"), 5);
    QCOMPARE(shown(), (QList<int> { 0, 1, 2, 3, 4 }));
    // Five buttons are centred anew: (800 - 5 * 66) / 2 = 235. A first index left at 40 would
    // point past the new folder's end.
    QCOMPARE(buttons().at(0)->x(), 235);
    QCOMPARE(slider->maximum(), 0);
    QCOMPARE(slider->value(), 0);
}

void ThumbnailsTest::loaderFillsEveryButton()
{
    QDir root(dir->path());
    QVERIFY(TestPictures::writeImage(root.filePath(QStringLiteral("a-wide.png")), QSize(400, 300), "PNG"));
    QVERIFY(TestPictures::writeImage(root.filePath(QStringLiteral("b-tall.jpg")), QSize(20, 100), "JPEG"));
    QVERIFY(TestPictures::writeImage(root.filePath(QStringLiteral("c-tiny.bmp")), QSize(7, 5), "BMP"));
    QVERIFY(
        TestPictures::writeImage(root.filePath(QStringLiteral("d-large.jpg")), QSize(4000, 3000), "JPEG"));
    QVERIFY(source->setDirectory(root, QStringLiteral("a-wide.png")));
    QTRY_VERIFY(allLoaded());
    // Pictures are fitted into 56 x 50 with their shape kept, small ones enlarged: 400 x 300 gives
    // 56 x 42, 20 x 100 gives 10 x 50, and 7 x 5 gives 56 x 40.
    const QList<QSize> sizes { QSize(56, 42), QSize(10, 50), QSize(56, 40), QSize(56, 42) };
    for (int i = 0; i < sizes.size(); ++i)
        QCOMPARE(buttons().at(i)->image().size(), sizes.at(i));
    const QImage painted = buttons().at(0)->grab().toImage();
    // The 42-pixel-high picture is centred in the 50-pixel button, which leaves 4 black rows above
    // it. Row 3 is the last of them and row 25 is inside the picture.
    QCOMPARE(painted.pixel(28, 25), QColor(Qt::darkCyan).rgb());
    QCOMPARE(painted.pixel(28, 3), QColor(Qt::black).rgb());
}

void ThumbnailsTest::brokenFilesGiveEmptyThumbnails()
{
    QDir root(dir->path());
    QVERIFY(TestPictures::writeBadFiles(root));
    QVERIFY(TestPictures::writeImage(root.filePath(QStringLiteral("fine.png")), QSize(50, 50), "PNG"));
    QVERIFY(source->setDirectory(root, QStringLiteral("fine.png")));
    // Waiting works here because a file that fails to decode still reports to its button;
    // otherwise this would time out.
    QTRY_VERIFY(allLoaded());
    const QStringList files = source->fileNameList();
    for (int i = 0; i < files.size(); ++i)
        QCOMPARE(buttons().at(i)->image().isNull(), !files.at(i).endsWith(QLatin1String("fine.png")));
    buttons().at(0)->grab();
}

namespace {

// Records which button each queued delivery goes to, in the order the GUI thread receives them.
class DeliveryOrder : public QObject
{
public:
    explicit DeliveryOrder(const QList<ThumbnailButton*>& buttons)
        : buttons(buttons)
    {
        // A filter on the application sees the events of objects in the GUI thread before they do.
        // QObject's destructor takes it off again.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A queued call from another thread arrives as a MetaCall event. For objects other than
        // thumbnail buttons the cast gives null, which is not in the list, so indexOf returns -1
        // and nothing is recorded.
        if (event->type() == QEvent::MetaCall)
            if (const int i = buttons.indexOf(qobject_cast<ThumbnailButton*>(watched)); i >= 0)
                order.append(i);
        // Returning true would swallow the event, and the button would not get its picture.
        return false;
    }
    QList<ThumbnailButton*> buttons;
    QList<int> order;
};

} // namespace

// The first pictures are the slowest to decode, so the workers finish out of order; the buttons
// still fill from the first, each with its own file's picture.
void ThumbnailsTest::deliversInStripOrder()
{
    QDir root(dir->path());
    const int count = 24;
    for (int i = 0; i < count; ++i)
        QVERIFY(
            TestPictures::writeImage(root.filePath(QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'))),
                i < 4 ? QSize(2400, 1800) : QSize(8, 6), "PNG", QColor::fromHsv(i * 15, 255, 255)));
    QVERIFY(source->setDirectory(root, QStringLiteral("p000.png")));
    // Installed before the event loop runs again, so the deliveries that wait for the loop are
    // seen from the first one on.
    DeliveryOrder deliveries(buttons());
    QTRY_VERIFY(allLoaded());
    QList<int> expected;
    for (int i = 0; i < count; ++i)
        expected.append(i);
    // Equality of the whole lists also rules out a second delivery to a button and a missing one.
    QCOMPARE(deliveries.order, expected);
    for (int i = 0; i < count; ++i) {
        const QImage& image = buttons().at(i)->image();
        // Hues are 15 degrees apart, from 0 to 345, so a tolerance of 2 cannot take a neighbour's
        // picture for the right one.
        const int hue = image.pixelColor(image.width() / 2, image.height() / 2).hue();
        QVERIFY2(
            std::abs(hue - i * 15) <= 2, qPrintable(QStringLiteral("button %1: hue %2").arg(i).arg(hue)));
    }
}

// Each refresh stops the running load; the last one fills every button, and deleting the strip
// in the middle of a load is safe.
void ThumbnailsTest::refreshesDuringALoad()
{
    // Forty large pictures keep the workers busy, so the refreshes below fall within a running
    // load.
    openFolder(QStringLiteral("many"), 40, QSize(1600, 1200));
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        strip->refresh();
    }
    QCOMPARE(buttons().size(), 40);
    QTRY_VERIFY(allLoaded());
    strip->refresh();
    // Deleting the strip also removes it from the canvas's children, so cleanup does not delete it
    // twice. The events processed afterwards must not reach the deleted buttons.
    delete strip;
    QCoreApplication::processEvents();
}

QTEST_MAIN(ThumbnailsTest)
#include "tst_thumbnails.moc"
