/*
 * Sends key presses to the main window and checks that they reach the right button, canvas or text
 * box. A fresh window is built before every test and every data row and destroyed after it, with a
 * simulated camera and with dialogs replaced by lambdas. The key() helper sends to whichever
 * widget has the focus, so a test first picks its mode or tool and then types. Results are read
 * from spies on the buttons' clicked signals or from the state of the current canvas, which
 * changes with the mode.
 */
#include "FakeCamera.h"
#include "tests/support/LiveSourceTestHook.h"
#include "tests/support/Pointer.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "sources/PhotographSource.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// Both types are used as columns of test data, and QFETCH can only carry types known to the
// meta-type system.
Q_DECLARE_METATYPE(Qt::Key)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class tst_Keyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysClickTheirButtons_data();
    void keysClickTheirButtons();
    void viewKeys_data();
    void viewKeys();
    void heldZoomKeys();
    void undoAndRedo();
    void textFieldKeepsItsKeys();
    void shortcutOverlay();
    void fullScreenAndBack();
    void tooltipsNameTheKey();

private:
    // Doesn't return null: a wrong name aborts the program through qFatal, so callers use the
    // result unchecked.
    template<typename T = ImageButton> T* child(const QString& name) const
    {
        T* widget = window->findChild<T*>(name);
        if (!widget)
            qFatal("no child %s", qPrintable(name));
        return widget;
    }
    // Looked up anew at each call, so it gives another canvas after a mode switch. A test that
    // needs one particular canvas keeps the pointer.
    ImageCanvas* canvas() const { return window->currentCanvas(); }
    void openPhotographs();
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The focus is read at the moment of sending, since a click or an opened text box may have
        // moved it. With no focus widget the window itself gets the key.
        QTest::keyClick(
            QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), key, modifiers);
    }

    QTemporaryDir home;
    std::unique_ptr<MainWindow> window;
};

void tst_Keyboard::init()
{
    FakeCamera::reset();
    QDir().mkpath(home.filePath(QStringLiteral("images")));
    // The paths are set before the window is built. Snapshots and recordings share one folder,
    // which lives as long as the test object and so keeps its files from one test to the next.
    Config::setSnapshotPath(home.filePath(QStringLiteral("images")));
    Config::setRecordPath(home.filePath(QStringLiteral("images")));
    window = std::make_unique<MainWindow>();
    LiveSourceTestHook::takeOver(*window->liveSource());
    window->dialogs.showError = [](const QString&) {};
    // Printers are reported as present and the print dialog answers false, so the Ctrl+P row runs
    // without a printer and without a modal dialog waiting for input.
    window->dialogs.hasPrinters = [] { return true; };
    window->dialogs.runPrintDialog = [](QPrinter*) { return false; };
    window->show();
    window->activateWindow();
    // An application without an active window has no focus widget, and key() depends on one.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
}

void tst_Keyboard::cleanup()
{
    window.reset();
}

void tst_Keyboard::openPhotographs()
{
    QDir folder(home.filePath(QStringLiteral("pictures")));
    QVERIFY(folder.mkpath(QStringLiteral(".")));
    // Four plain reds, from 50 to 200, saved as p1.png to p4.png. Opening at p2.png leaves a
    // neighbour on both sides.
    for (int i = 1; i <= 4; ++i) {
        QImage picture(64, 48, QImage::Format_RGB888);
        picture.fill(QColor(i * 50, 0, 0));
        QVERIFY(picture.save(folder.filePath(QStringLiteral("p%1.png").arg(i))));
    }
    // The mode is switched first, so canvas() is the photograph canvas when this returns.
    child("photographButton")->click();
    auto* source = window->findChild<PhotographSource*>();
    QVERIFY(source->setDirectory(folder, QStringLiteral("p2.png")));
}

void tst_Keyboard::keysClickTheirButtons_data()
{
    // The mode column holds the object name of the button that is clicked before the key is sent.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("button");
    const QString live = QStringLiteral("liveButton");
    const QString film = QStringLiteral("filmButton");
    const QString photograph = QStringLiteral("photographButton");
    const Qt::KeyboardModifiers none = Qt::NoModifier;

    QTest::newRow("0") << live << Qt::Key_0 << none << "ICON_ZOOM_RESET";
    QTest::newRow("A") << live << Qt::Key_A << none << "ICON_AUTOFOCUS";
    QTest::newRow("[") << live << Qt::Key_BracketLeft << none << "ICON_BRIGHTNESS_REDUCE";
    QTest::newRow("]") << live << Qt::Key_BracketRight << none << "ICON_BRIGHTNESS_INCREASE";
    QTest::newRow("R") << live << Qt::Key_R << none << "ICON_ROTATE";
    QTest::newRow("F") << live << Qt::Key_F << none << "ICON_FREEZE";
    QTest::newRow("S") << live << Qt::Key_S << none << "ICON_CAPTURE";
    // The modifier is wrapped because a test data column accepts only its exact type, and a bare
    // Qt::ControlModifier is the enum, not the flags type. With Ctrl the R key must record,
    // without it the R key must rotate.
    QTest::newRow("Ctrl+R") << live << Qt::Key_R << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "ICON_RECORDING";
    QTest::newRow("Ctrl+P") << live << Qt::Key_P << Qt::KeyboardModifiers(Qt::ControlModifier)
                            << "ICON_PRINT";
    QTest::newRow("Delete") << live << Qt::Key_Delete << none << "ICON_ERASE_ALL";
    // Starts from the film mode, since the window opens in the live mode and the key should have a
    // switch to make.
    QTest::newRow("1") << film << Qt::Key_1 << none << "liveButton";
    QTest::newRow("2") << live << Qt::Key_2 << none << "filmButton";
    QTest::newRow("3") << live << Qt::Key_3 << none << "photographButton";
    QTest::newRow("4") << live << Qt::Key_4 << none << "drawingBoardButton";
    // Page Up, Page Down and Space appear once for film and once for photographs: the same key
    // must reach a different button in each mode.
    QTest::newRow("PageUp, film") << film << Qt::Key_PageUp << none << "ICON_FILM_BACKWARD";
    QTest::newRow("PageDown, film") << film << Qt::Key_PageDown << none << "ICON_FILM_FORWARD";
    QTest::newRow("Space, film") << film << Qt::Key_Space << none << "ICON_FILM_PLAY";
    QTest::newRow("PageUp, photograph") << photograph << Qt::Key_PageUp << none << "ICON_PHOTO_BACKWARD";
    QTest::newRow("PageDown, photograph") << photograph << Qt::Key_PageDown << none << "ICON_PHOTO_FORWARD";
    QTest::newRow("Left, photograph") << photograph << Qt::Key_Left << none << "ICON_PHOTO_BACKWARD";
    QTest::newRow("Right, photograph") << photograph << Qt::Key_Right << none << "ICON_PHOTO_FORWARD";
    QTest::newRow("Space, photograph") << photograph << Qt::Key_Space << none << "ICON_PHOTO_SLIDE";
    QTest::newRow("F5") << photograph << Qt::Key_F5 << none << "ICON_PHOTO_SLIDE";
}

// A key of a button is a click of it, in the mode where the button is on show; no other button
// of the window is clicked.
void tst_Keyboard::keysClickTheirButtons()
{
    QFETCH(QString, mode);
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, button);

    // The mode button is clicked before the spies exist, so this click isn't counted.
    child(mode)->click();
    // Entry i of spies watches entry i of buttons. The spies are held by pointer because a
    // QSignalSpy is a QObject and can't be copied or moved into the vector.
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    const QList<ImageButton*> buttons = window->findChildren<ImageButton*>();
    for (ImageButton* each : buttons)
        spies.push_back(std::make_unique<QSignalSpy>(each, &ImageButton::clicked));
    // The fetched variable hides the method of the same name, so the call needs this.
    this->key(key, modifiers);
    for (int i = 0; i < buttons.size(); ++i)
        QCOMPARE(spies[size_t(i)]->count(), buttons[i]->objectName() == button ? 1 : 0);
}

void tst_Keyboard::viewKeys_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    QTest::newRow("H") << Qt::Key_H << none << "mirrored";
    QTest::newRow("V") << Qt::Key_V << none << "flipped";
    QTest::newRow("B") << Qt::Key_B << none << "blank";
    QTest::newRow(".") << Qt::Key_Period << none << "blank";
    QTest::newRow("Shift+R") << Qt::Key_R << Qt::KeyboardModifiers(Qt::ShiftModifier) << "three turns";
    // On many layouts plus is typed with Shift, so the modifier must not stop the zoom; the
    // unshifted equals key has to zoom as well.
    QTest::newRow("+ with the layout's Shift")
        << Qt::Key_Plus << Qt::KeyboardModifiers(Qt::ShiftModifier) << "zoomed";
    QTest::newRow("=") << Qt::Key_Equal << none << "zoomed";
}

// The keys without a button of their own, on the photograph canvas.
void tst_Keyboard::viewKeys()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);

    openPhotographs();
    this->key(key, modifiers);
    // The canvas's mutex is held while its view fields are read, and it is taken only after the
    // key has been handled.
    QMutexLocker locker(&canvas()->mutex);
    // The first property that is set wins, so one key should change one property. Shift+R, for
    // example, must leave rotation at 3 with mirrored, flipped and blank all false.
    const QString state = canvas()->mirrored ? "mirrored"
        : canvas()->flipped                  ? "flipped"
        : canvas()->blank                    ? "blank"
        : canvas()->rotation == 3            ? "three turns"
        : canvas()->scale > 1                ? "zoomed"
                                             : "unchanged";
    QCOMPARE(state, expected);
}

// Held, a zoom key is a held zoom button: the camera's lens zooms from the press to the release;
// the digital zoom steps with each of the keyboard's repeats. The arrows then pan the zoomed view.
void tst_Keyboard::heldZoomKeys()
{
    // Fetched while the live canvas is current; after openPhotographs() the same expression would
    // give the photograph canvas's processor.
    OSDProcessor* osd = window->osdFor(canvas());
    QTest::keyPress(window.get(), Qt::Key_Plus);
    QVERIFY(osd->opticalZoomShown);
    // More presses without a release must leave the optical zoom on; only the release below ends
    // it.
    for (int i = 0; i < 3; ++i)
        QTest::sendKeyEvent(QTest::Press, window.get(), Qt::Key_Plus, QString("+"), Qt::NoModifier, -1);
    QVERIFY(osd->opticalZoomShown);
    QTest::keyRelease(window.get(), Qt::Key_Plus);
    QVERIFY(!osd->opticalZoomShown);

    openPhotographs();
    QTest::keyPress(window.get(), Qt::Key_Plus);
    // Built by hand because the last argument marks the event as an auto-repeat, which keyPress
    // doesn't do. The press and this one repeat must bring the scale to 3.0, and the release must
    // add nothing.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier, QString("+"), true);
    QApplication::sendEvent(window.get(), &repeat);
    QTest::keyRelease(window.get(), Qt::Key_Plus);
    QCOMPARE(canvas()->zoomScale(), 3.0);

    const auto viewport = [this] {
        QMutexLocker locker(&canvas()->mutex);
        return QPoint(canvas()->viewportX, canvas()->viewportY);
    };
    // Starts from a known corner. An arrow moves the view by a tenth of the image, in whole
    // pixels: an image size of 64 x 48 gives (6, 4) after Right and Down, and Left takes x back to
    // 0.
    canvas()->setViewport(0, 0);
    key(Qt::Key_Right);
    key(Qt::Key_Down);
    QCOMPARE(viewport(), QPoint(canvas()->imageSize.width() / 10, canvas()->imageSize.height() / 10));
    key(Qt::Key_Left);
    QCOMPARE(viewport().x(), 0);
}

void tst_Keyboard::undoAndRedo()
{
    child("drawingBoardButton")->click();
    child("ICON_FREEHAND")->click();
    ImageCanvas* board = canvas();
    // copy() takes the pixels themselves, so later strokes can't change the reference picture.
    const QImage empty = board->paintLayer.copy();
    Pointer::left(board, QEvent::MouseButtonPress, QPointF(100, 100));
    Pointer::left(board, QEvent::MouseMove, QPointF(200, 150));
    Pointer::left(board, QEvent::MouseButtonRelease, QPointF(200, 150));
    const QImage drawn = board->paintLayer.copy();
    // Without this check a stroke that drew nothing would let all the comparisons below pass.
    QVERIFY(drawn != empty);

    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(board->paintLayer, empty);
    key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(board->paintLayer, drawn);
    // Erasing everything is itself a step that can be undone. The first undo brings the stroke
    // back, the second removes the stroke, and Ctrl+Shift+Z must then redo it just as Ctrl+Y did.
    key(Qt::Key_Delete);
    QCOMPARE(board->paintLayer, empty);
    key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(board->paintLayer, drawn);
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(board->paintLayer, drawn);
}

// A key typed into the canvas's text box is text, not a command.
void tst_Keyboard::textFieldKeepsItsKeys()
{
    child("ICON_TEXT")->click();
    QSignalSpy snapshots(child("ICON_CAPTURE"), &ImageButton::clicked);
    Pointer::left(canvas(), QEvent::MouseButtonPress, QPointF(100, 100));
    Pointer::left(canvas(), QEvent::MouseButtonRelease, QPointF(100, 100));
    QVERIFY(canvas()->textEdit->isVisible());
    // The focus may arrive after the text box is shown, and keys typed earlier could go elsewhere.
    QTRY_COMPARE(QApplication::focusWidget(), canvas()->textEdit);
    // Each letter or digit is a command outside the text box: S takes a snapshot, 4 opens the
    // drawing board and H mirrors. The checks below rule out each of the three.
    QTest::keyClicks(canvas()->textEdit, QStringLiteral("S4 H"));
    QCOMPARE(canvas()->textEdit->toPlainText(), QStringLiteral("S4 H"));
    QCOMPARE(snapshots.count(), 0);
    QCOMPARE(window->currentCanvas(), child<ImageCanvas>(QStringLiteral("liveCanvas")));
    QVERIFY(!canvas()->mirrored);
}

// F1 and ? show the list; the next key only closes it.
void tst_Keyboard::shortcutOverlay()
{
    auto* overlay = child<QWidget>(QStringLiteral("shortcutOverlay"));
    QSignalSpy snapshots(child("ICON_CAPTURE"), &ImageButton::clicked);
    for (const Qt::Key opener : { Qt::Key_F1, Qt::Key_Question }) {
        key(opener, opener == Qt::Key_Question ? Qt::ShiftModifier : Qt::NoModifier);
        QVERIFY(overlay->isVisible());
        // S would normally take a snapshot. Here it must close the list and do nothing more, so
        // the spy still reads 0 after both rounds.
        key(Qt::Key_S);
        QVERIFY(!overlay->isVisible());
    }
    QCOMPARE(snapshots.count(), 0);
}

// Full screen holds the current canvas alone over the whole screen, keeps its keys and mouse,
// and gives the window back as it was.
void tst_Keyboard::fullScreenAndBack()
{
    window->move(30, 40);
    // Gives the window system time to carry out the move before the geometry is recorded for the
    // comparison at the end.
    QTest::qWait(50);
    const QRect before = window->geometry();
    auto* stack = child<QStackedWidget>(QStringLiteral("canvasStack"));
    const QRect stackBefore = stack->geometry();

    key(Qt::Key_F11);
    QVERIFY(window->isFullScreenShown());
    // The stack itself moves into another top-level window and back, so canvas() stays valid
    // throughout and stack->window() tells where it is.
    QWidget* presentation = stack->window();
    QVERIFY(presentation != window.get());
    QTRY_COMPARE(presentation->geometry(), window->presentationScreen()->geometry());
    QTRY_COMPARE(canvas()->size(), presentation->size());
    QVERIFY(!canvas()->framed);
    // Sent to the presentation window directly, to show that the shortcuts work there and not only
    // in the main window.
    QTest::keyClick(presentation, Qt::Key_H);
    QVERIFY(canvas()->mirrored);

    QTest::keyClick(presentation, Qt::Key_Escape);
    QVERIFY(!window->isFullScreenShown());
    QCOMPARE(stack->window(), window.get());
    QCOMPARE(stack->geometry(), stackBefore);
    QCOMPARE(window->geometry(), before);
    QVERIFY(canvas()->framed);

    // A double-click on the picture goes there and back too.
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(window->isFullScreenShown());
    QTest::mouseDClick(canvas(), Qt::LeftButton, {}, QPoint(50, 50));
    QVERIFY(!window->isFullScreenShown());
}

// The tooltip is the button's text with its shortcut in brackets, so a changed shortcut has to be
// changed here too.
void tst_Keyboard::tooltipsNameTheKey()
{
    QCOMPARE(child("ICON_ZOOM_IN")->toolTip(), QStringLiteral("Zoom in (+)"));
    QCOMPARE(child("ICON_RECORDING")->toolTip(), QStringLiteral("Record video (Ctrl+R)"));
    QCOMPARE(child("photographButton")->toolTip(), QStringLiteral("Photograph (3)"));
}

QTEST_MAIN(tst_Keyboard)
#include "tst_keyboard.moc"
