/*
 * Drives real FramelessWindow and StyleWindow objects through Qt Test and checks their geometry,
 * flags, palette and painted pixels. The drag tests send mouse events straight to the window
 * through Pointer::send, giving the local and global positions separately, so the expected move
 * follows from the global offset alone. The data function feeds its rows to the test of the same
 * name. The frame test uses a subclass that makes protected state readable, and skips its size and
 * pixel checks when the frame images cannot be loaded.
 */
#include "tests/support/Pointer.h"
#include "widgets/FramelessWindow.h"
#include "widgets/StyleWindow.h"

#include <QtTest>

namespace {

// Opens the protected frame copies of StyleWindow to the test and counts calls of the reposition
// hook. It replaces that hook without calling the base version.
class SkinnedWindow : public StyleWindow
{
public:
    int repositioned = 0;
    QSize topSize() const { return topCopy.size(); }
    QSize bottomSize() const { return bottomCopy.size(); }
    QSize leftSize() const { return leftCopy.size(); }
    QSize rightSize() const { return rightCopy.size(); }
    // The area the four strips leave free. At 800 x 768 with side strips 3 wide, a top of 52 and a
    // bottom of 81, it is 794 x 635 at (3, 52).
    QRect fill() const
    {
        return QRect(leftCopy.width(), topCopy.height(), width() - leftCopy.width() - rightCopy.width(),
            height() - topCopy.height() - bottomCopy.height());
    }
    bool skinned() const { return !top.isNull() && !topRight.isNull() && !bottomLeft.isNull(); }

protected:
    void reposition() override { ++repositioned; }
};

} // namespace

class WindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void backgroundImageSizesTheWindow();
    void dragsByTheTopStrip_data();
    void dragsByTheTopStrip();
    void noDragWhileMaximised();
    void frameCopiesFollowTheSize();
};

// The window is never shown here: size, flags and palette must be right after construction, and
// grab() renders it off screen.
void WindowsTest::backgroundImageSizesTheWindow()
{
    QImage background(240, 130, QImage::Format_RGB32);
    background.fill(Qt::darkRed);
    FramelessWindow window(background, true, nullptr);
    QCOMPARE(window.size(), QSize(240, 130));
    QCOMPARE(window.minimumSize(), QSize(240, 130));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(window.windowType(), Qt::Tool);
    // The texture is looked up in the inactive colour group, so the background must not depend on
    // the window having focus.
    QCOMPARE(window.palette().brush(QPalette::Inactive, window.backgroundRole()).textureImage(), background);
    QCOMPARE(window.grab().toImage().pixel(100, 100), QColor(Qt::darkRed).rgb());

    // A null image must also lift the minimum size that the first background imposed.
    window.setBackgroundImage(QImage());
    QCOMPARE(window.minimumSize(), QSize(0, 0));
    FramelessWindow decorated(QImage(), false, nullptr);
    QVERIFY(!(decorated.windowFlags() & Qt::FramelessWindowHint));
}

// The rows pin the edge of the drag strip: y 25 still drags and y 26 does not, with or without a
// frame. The button travels as an int and is cast back in the test.
void WindowsTest::dragsByTheTopStrip_data()
{
    QTest::addColumn<bool>("frameless");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("y 25") << true << 25 << int(Qt::LeftButton) << true;
    QTest::newRow("y 26") << true << 26 << int(Qt::LeftButton) << false;
    QTest::newRow("y 0, decorated") << false << 0 << int(Qt::LeftButton) << true;
    QTest::newRow("y 26, decorated") << false << 26 << int(Qt::LeftButton) << false;
    QTest::newRow("right button") << true << 10 << int(Qt::RightButton) << false;
}

void WindowsTest::dragsByTheTopStrip()
{
    QFETCH(bool, frameless);
    QFETCH(int, y);
    QFETCH(int, button);
    QFETCH(bool, moves);
    QImage background(300, 200, QImage::Format_RGB32);
    background.fill(Qt::gray);
    FramelessWindow window(background, frameless, nullptr);
    window.move(100, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Read only after the window is exposed, since a window manager may place it elsewhere than
    // the position asked for.
    const QPoint start = window.pos();
    const QPoint press(40, y);
    // Fixed before the first move. Later events add their offset to this point, so a window that
    // has already moved does not distort them.
    const QPoint global = window.mapToGlobal(press);
    Pointer::send(
        &window, QEvent::MouseButtonPress, press, global, Qt::MouseButton(button), Qt::MouseButton(button));
    // The drag follows the left button only, whichever button started it.
    Pointer::send(&window, QEvent::MouseMove, press, global + QPoint(30, 45), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.pos(), moves ? start + QPoint(30, 45) : start);
    Pointer::send(
        &window, QEvent::MouseButtonRelease, press, global + QPoint(30, 45), Qt::LeftButton, Qt::NoButton);
    // The left button is still reported as held, so only the release before it can keep the window
    // in place. In the right-button row the window must stay at its start although both moves
    // report the left button.
    Pointer::send(&window, QEvent::MouseMove, press, global + QPoint(60, 60), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(window.pos(), moves ? start + QPoint(30, 45) : start);
}

// The press at y 5 lies within the strip that drags a normal window, and the pointer travels 50
// pixels each way, so only the maximised state can hold the window still.
void WindowsTest::noDragWhileMaximised()
{
    QImage background(300, 200, QImage::Format_RGB32);
    background.fill(Qt::gray);
    FramelessWindow window(background, false, nullptr);
    window.showMaximized();
    // Maximising may take effect only after the event loop has run, so the state is polled.
    QTRY_VERIFY(window.isMaximized());
    const QPoint start = window.pos();
    Pointer::send(&window, QEvent::MouseButtonPress, QPoint(40, 5), window.mapToGlobal(QPoint(40, 5)),
        Qt::LeftButton, Qt::LeftButton);
    Pointer::send(&window, QEvent::MouseMove, QPoint(40, 5), window.mapToGlobal(QPoint(90, 55)), Qt::NoButton,
        Qt::LeftButton);
    QCOMPARE(window.pos(), start);
}

// The strip lengths follow from the window size: at 800 x 768 the top is 800 - 82 = 718 wide, the
// left 768 - 81 = 687 high and the right 768 - 52 - 81 = 635 high.
void WindowsTest::frameCopiesFollowTheSize()
{
    SkinnedWindow window;
    window.resize(800, 768);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.repositioned > 0);
    window.grab();
    if (!window.skinned())
        QSKIP("the skin's frame images are not in the resource collection");
    QCOMPARE(window.topSize(), QSize(718, 52));
    QCOMPARE(window.bottomSize(), QSize(779, 81));
    QCOMPARE(window.leftSize(), QSize(3, 687));
    QCOMPARE(window.rightSize(), QSize(3, 635));
    QCOMPARE(window.fill(), QRect(3, 52, 794, 635));
    const QImage painted = window.grab().toImage();
    const QRgb fill = QImage(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_MID_MID.png")).pixel(0, 0);
    // The first and last pixel of the fill area: 3 + 794 - 1 = 796 and 52 + 635 - 1 = 686.
    QCOMPARE(painted.pixel(3, 52), fill);
    QCOMPARE(painted.pixel(796, 686), fill);
    window.resize(900, 700);
    // Read without another grab, so the copies must follow the resize itself. The top becomes 900
    // - 82 = 818 and the right side 700 - 52 - 81 = 567.
    QCOMPARE(window.topSize(), QSize(818, 52));
    QCOMPARE(window.rightSize(), QSize(3, 567));
}

QTEST_MAIN(WindowsTest)
#include "tst_windows.moc"
