#include "FakeCamera.h"
#include "tests/support/MovieReader.h"
#include "tests/support/Pointer.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "tools/SettingsToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

// The window on a real X server, driven by real key presses from xdotool, with the simulated
// camera showing a picture whose left third is red.
class tst_Presenting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowFitsItsScreen();
    void fullScreenAndBack();
    void presentationScreen_data();
    void presentationScreen();
    void settingsOfferTheOtherScreen_data();
    void settingsOfferTheOtherScreen();
    void mirrorKey();
    void undoKeys();
    void blackScreenIsRecorded();
    void projectorUnplugged();

private:
    // The window on the screen of that index, on the first when there are fewer.
    QScreen* moveToScreen(int index)
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        QScreen* screen = screens.value(index, screens.first());
        window->move(screen->availableGeometry().topLeft());
        return screen;
    }
    void key(const char* keys)
    {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), { "key", "--clearmodifiers", keys }), 0);
        QTest::qWait(100);
    }
    QColor shownAt(double x, double y)
    {
        const QImage image = window->currentCanvas()->currentImage();
        return image.pixelColor(int(image.width() * x), int(image.height() * y));
    }

    QTemporaryDir home;
    std::unique_ptr<MainWindow> window;
};

void tst_Presenting::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is missing");
    FakeCamera::reset();
    QImage picture(Config::resolution(), QImage::Format_RGB888);
    picture.fill(QColor(200, 200, 200));
    QPainter(&picture).fillRect(0, 0, picture.width() / 3, picture.height(), Qt::red);
    FakeCamera::setPicture(picture);
    FakeCamera::plug();
    Config::setSnapshotPath(home.path());
    QDir(home.path()).mkpath(QStringLiteral("videos"));
    Config::setRecordPath(home.filePath(QStringLiteral("videos")));
    window = std::make_unique<MainWindow>();
    window->move(0, 0);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    QTRY_VERIFY_WITH_TIMEOUT(FakeCamera::framesDelivered() > 0, 10000);
    QTRY_COMPARE(window->currentCanvas()->currentImage().size(), Config::resolution());
}

void tst_Presenting::cleanup()
{
    if (window->isFullScreenShown())
        key("Escape");
    QTRY_VERIFY(!window->isFullScreenShown());
    Config::setPresentOnOtherScreen(false);
    window->move(0, 0);
    QTRY_COMPARE(window->pos(), QPoint(0, 0));
}

// All of the window is inside the screen's free area, whatever its size.
void tst_Presenting::windowFitsItsScreen()
{
    const QRect room = window->screen()->availableGeometry();
    QVERIFY2(room.contains(window->frameGeometry()),
        qPrintable(QStringLiteral("%1 x %2 window in %3 x %4")
                       .arg(window->width())
                       .arg(window->height())
                       .arg(room.width())
                       .arg(room.height())));
    for (const QWidget* child : window->findChildren<QWidget*>()) {
        if (child->isVisible() && child->parentWidget() == window.get())
            QVERIFY2(window->rect().contains(child->geometry()), qPrintable(child->objectName()));
    }
}

void tst_Presenting::fullScreenAndBack()
{
    const QRect before = window->geometry();
    key("F11");
    QTRY_VERIFY(window->isFullScreenShown());
    ImageCanvas* canvas = window->currentCanvas();
    const QRect screen = window->presentationScreen()->geometry();
    QTRY_COMPARE(canvas->window()->geometry(), screen);
    QTRY_COMPARE(canvas->size(), screen.size());
    // The live picture fills the screen from its middle outwards, scaled once from the camera's
    // picture to the screen's own pixels; what is recorded keeps the camera's size.
    const QSize fitted = Config::resolution().scaled(screen.size(), Qt::KeepAspectRatio);
    const auto displayed = [canvas] {
        QMutexLocker locker(&canvas->mutex);
        return canvas->displayImage.convertToFormat(QImage::Format_RGB32);
    };
    QTRY_COMPARE(displayed().size(), fitted);
    const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(shown.pixelColor(shown.width() / 2, shown.height() / 2).value() > 150);
    const QPoint corner((screen.width() - fitted.width()) / 2, (screen.height() - fitted.height()) / 2);
    const QRect band(0, fitted.height() / 4, fitted.width(), fitted.height() / 2);
    QCOMPARE(shown.copy(band.translated(corner)), displayed().copy(band));
    QCOMPARE(canvas->currentImage().size(), Config::resolution());

    key("Escape");
    QTRY_VERIFY(!window->isFullScreenShown());
    QTRY_COMPARE(window->geometry(), before);
}

// With two screens, full screen goes to the one the settings name while the window stays put, from
// either screen; with one, it goes to the window's own whatever the setting says.
void tst_Presenting::presentationScreen_data()
{
    QTest::addColumn<int>("home");
    QTest::addColumn<bool>("other");
    QTest::newRow("this screen") << 0 << false;
    QTest::newRow("the other screen") << 0 << true;
    QTest::newRow("this screen, the window on the second") << 1 << false;
    QTest::newRow("the other screen, the window on the second") << 1 << true;
}

void tst_Presenting::presentationScreen()
{
    QFETCH(int, home);
    QFETCH(bool, other);
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* here = moveToScreen(home);
    QTRY_COMPARE(window->screen(), here);
    QScreen* expected = here;
    if (other && screens.size() > 1)
        expected = screens.at(home == 0 ? 1 : 0);
    Config::setPresentOnOtherScreen(other);
    const QRect before = window->geometry();

    key("F11");
    QTRY_VERIFY(window->isFullScreenShown());
    ImageCanvas* canvas = window->currentCanvas();
    QTRY_COMPARE(canvas->window()->geometry(), expected->geometry());
    QTRY_COMPARE(canvas->window()->windowHandle()->screen(), expected);
    QTRY_COMPARE(canvas->size(), expected->size());
    QCOMPARE(window->geometry(), before);
    QVERIFY(window->isVisible());
    // What the X server shows there: the live picture, from the middle of that screen outwards.
    QTRY_VERIFY(expected->grabWindow(0)
                    .toImage()
                    .pixelColor(expected->size().width() / 2, expected->size().height() / 2)
                    .value()
        > 150);
    // The keys reach the full-screen window on the other screen too.
    key("h");
    QTRY_VERIFY(shownAt(0.9, 0.5).red() > 200 && shownAt(0.9, 0.5).green() < 80);
    key("h");
    QTRY_VERIFY(shownAt(0.1, 0.5).red() > 200 && shownAt(0.1, 0.5).green() < 80);

    key("Escape");
    QTRY_VERIFY(!window->isFullScreenShown());
    QTRY_COMPARE(canvas->window(), window.get());
    QTRY_COMPARE(window->geometry(), before);
    QCOMPARE(window->screen(), here);
}

// The settings window opens beside its button on the window's screen; it offers the presentation
// screen only while there is a second one, shows the stored choice and stores the new one.
void tst_Presenting::settingsOfferTheOtherScreen_data()
{
    QTest::addColumn<int>("home");
    QTest::newRow("the window on the first screen") << 0;
    QTest::newRow("the window on the second screen") << 1;
}

void tst_Presenting::settingsOfferTheOtherScreen()
{
    QFETCH(int, home);
    QScreen* here = moveToScreen(home);
    QTRY_COMPARE(window->screen(), here);
    const bool two = QGuiApplication::screens().size() > 1;
    auto* button = window->findChild<ImageButton*>(QStringLiteral("ICON_SETTING"));
    for (const bool other : { true, false }) {
        Config::setPresentOnOtherScreen(!other);
        button->click();
        // The one just opened; the one closed before goes later.
        SettingsToolWindow* popup = nullptr;
        for (SettingsToolWindow* each : window->findChildren<SettingsToolWindow*>()) {
            if (each->isVisible())
                popup = each;
        }
        QVERIFY(popup);
        QTRY_VERIFY(here->availableGeometry().contains(popup->frameGeometry()));
        QCOMPARE(popup->x(), button->mapToGlobal(QPoint(button->width() + 3, 0)).x());
        QLabel* label = nullptr;
        for (QLabel* each : popup->findChildren<QLabel*>()) {
            if (each->text() == QLatin1String("Presentation screen"))
                label = each;
        }
        QCOMPARE(label != nullptr, two);
        if (!two) {
            popup->close();
            return;
        }
        QComboBox* list = popup->findChildren<QComboBox*>().last();
        QCOMPARE(list->count(), 2);
        QCOMPARE(list->itemText(1), QStringLiteral("The other screen"));
        QCOMPARE(list->currentIndex(), other ? 0 : 1);
        QVERIFY(label->geometry().bottom() < list->geometry().top());
        QVERIFY(popup->rect().contains(list->geometry()));
        list->setCurrentIndex(other ? 1 : 0);
        popup->settingsOk();
        QCOMPARE(Config::presentOnOtherScreen(), other);
    }
}

// H turns the picture's red left third to the right; H again brings it back.
void tst_Presenting::mirrorKey()
{
    QVERIFY(shownAt(0.1, 0.5).red() > 200 && shownAt(0.1, 0.5).green() < 80);
    key("h");
    QTRY_VERIFY(shownAt(0.9, 0.5).red() > 200 && shownAt(0.9, 0.5).green() < 80);
    QVERIFY(shownAt(0.1, 0.5).green() > 150);
    key("h");
    QTRY_VERIFY(shownAt(0.1, 0.5).red() > 200 && shownAt(0.1, 0.5).green() < 80);
}

// Ctrl+Z takes the last stroke off the live picture, Ctrl+Y brings it back; B blacks it out.
void tst_Presenting::undoKeys()
{
    ImageCanvas* live = window->currentCanvas();
    live->lineColor = Qt::blue;
    live->lineWidth = 12;
    Pointer::left(live, QEvent::MouseButtonPress, QPointF(live->width() / 2, 20));
    for (int y = 40; y < live->height() - 20; y += 20)
        Pointer::left(live, QEvent::MouseMove, QPointF(live->width() / 2, y));
    Pointer::left(live, QEvent::MouseButtonRelease, QPointF(live->width() / 2, live->height() - 20));
    const auto blueInMiddle
        = [this] { return shownAt(0.5, 0.5).blue() > 200 && shownAt(0.5, 0.5).red() < 80; };
    QTRY_VERIFY(blueInMiddle());
    key("ctrl+z");
    QTRY_VERIFY(!blueInMiddle());
    key("ctrl+y");
    QTRY_VERIFY(blueInMiddle());
    key("Delete");
    QTRY_VERIFY(!blueInMiddle());
    key("ctrl+z");
    QTRY_VERIFY(blueInMiddle());

    key("b");
    QTRY_COMPARE(shownAt(0.1, 0.5), QColor(Qt::black));
    QCOMPARE(shownAt(0.5, 0.5), QColor(Qt::black));
    key("period");
    QTRY_VERIFY(shownAt(0.1, 0.5).red() > 200);
}

// A recording made while the screen is black holds black pictures.
void tst_Presenting::blackScreenIsRecorded()
{
    key("b");
    key("ctrl+r");
    QTRY_VERIFY(window->liveSource()->isRecording());
    QTest::qWait(1500);
    key("ctrl+r");
    QTRY_VERIFY(!window->liveSource()->isRecording());
    key("period");

    const QDir videos(Config::recordPath());
    const QStringList movies = videos.entryList({ "*.mov" });
    QCOMPARE(movies.size(), 1);
    MovieReader movie(videos.filePath(movies.first()));
    QVERIFY(movie.isOpen());
    std::vector<DecodedFrame> frames;
    movie.decodeAll(&frames, nullptr);
    QVERIFY(frames.size() > 10);
    for (const DecodedFrame& frame : frames)
        QVERIFY2(frame.centre.value() < 20, qPrintable(frame.centre.name()));
}

// A projector unplugged while it shows full screen brings the window back as it was; plugged in
// again, it is the presentation screen again.
void tst_Presenting::projectorUnplugged()
{
    if (QGuiApplication::screens().size() < 2)
        QSKIP("one screen");
    QScreen* projector = QGuiApplication::screens().at(1);
    const QString output = projector->name();
    const QRect place = projector->geometry();
    const QRect before = window->geometry();
    Config::setPresentOnOtherScreen(true);
    key("F11");
    QTRY_COMPARE(window->currentCanvas()->window()->windowHandle()->screen(), projector);

    QCOMPARE(QProcess::execute(QStringLiteral("xrandr"), { "--output", output, "--off" }), 0);
    QTRY_COMPARE(QGuiApplication::screens().size(), 1);
    QTRY_VERIFY(!window->isFullScreenShown());
    QCOMPARE(window->currentCanvas()->window(), window.get());
    QTRY_COMPARE(window->geometry(), before);
    ImageCanvas* canvas = window->currentCanvas();
    const QPoint middle
        = canvas->mapToGlobal(canvas->rect().center()) - window->screen()->geometry().topLeft();
    QTRY_VERIFY(
        window->screen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage().pixelColor(0, 0).value()
        > 150);

    const QString size = QStringLiteral("%1x%2").arg(place.width()).arg(place.height());
    const QString corner = QStringLiteral("%1x%2").arg(place.x()).arg(place.y());
    QCOMPARE(
        QProcess::execute(QStringLiteral("xrandr"), { "--output", output, "--mode", size, "--pos", corner }),
        0);
    QTRY_COMPARE(QGuiApplication::screens().size(), 2);
    QTRY_COMPARE(QGuiApplication::screens().at(1)->geometry(), place);
    key("F11");
    QTRY_VERIFY(window->isFullScreenShown());
    QTRY_COMPARE(window->currentCanvas()->window()->geometry(), place);
    QTRY_COMPARE(
        window->currentCanvas()->window()->windowHandle()->screen(), QGuiApplication::screens().at(1));
}

QTEST_MAIN(tst_Presenting)
#include "tst_presenting.moc"
