/*
 * Checks where a ToolWindow lands beside the button it belongs to, how it keeps that place when
 * the main window moves, and what its size, title and close button are. Each test gets a new
 * MainWindow from init(), puts a button on it with toolButton() and builds a popup for that
 * button. Expected positions are global and worked out for an 800 x 600 work area, so init()
 * confirms that area before anything else.
 */
#include "tools/ToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QLabel>
#include <QScreen>
#include <QtTest>

// The offscreen platform's primary screen is 800 x 600 and its work area the whole screen.
class ToolWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placedBesideItsButton_data();
    void placedBesideItsButton();
    void followsTheMainWindow();
    void otherWindowsDoNotMoveIt();
    void closeButtonInTheCorner_data();
    void closeButtonInTheCorner();
    void closeOnlyHides();

private:
    ImageButton* toolButton(int x, int y);

    MainWindow* mainWindow = nullptr;
};

void ToolWindowTest::init()
{
    // The rows of placedBesideItsButton_data() hold for this work area alone; a failure here keeps
    // the test function from running with numbers that cannot fit.
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 600));
    mainWindow = new MainWindow;
    mainWindow->move(0, 0);
    mainWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(mainWindow));
}

void ToolWindowTest::cleanup()
{
    delete mainWindow;
    // If the next init() stops before it makes a window, this leaves null behind and not a
    // dangling pointer.
    mainWindow = nullptr;
}

// Takes x and y in the main window's coordinates, while the placement rows are global, so
// placedBesideItsButton() converts first.
ImageButton* ToolWindowTest::toolButton(int x, int y)
{
    ImageButton* button = new ImageButton(QStringLiteral("ICON_LINE"), mainWindow, x, y);
    button->show();
    return button;
}

void ToolWindowTest::placedBesideItsButton_data()
{
    QTest::addColumn<QPoint>("window");
    QTest::addColumn<QPoint>("button"); // global top-left corner of the 60 x 44 tool button
    QTest::addColumn<QString>("background");
    QTest::addColumn<QPoint>("expected");

    const QString twoRows = QStringLiteral(":/icons/Background/POP_BK_COLOR_2LINE");
    const QString settings = QStringLiteral(":/icons/Background/POP_BK_SETTING_MULTILANG.png");
    // The popup goes 3 pixels to the right of the 60 pixel wide button, with their top edges
    // level.
    QTest::newRow("free space") << QPoint(0, 0) << QPoint(100, 50) << twoRows << QPoint(100 + 60 + 3, 50);
    QTest::newRow("window offset") << QPoint(40, 30) << QPoint(140, 80) << twoRows << QPoint(203, 80);
    // Unclamped, x would be 663 and the 290 pixel wide popup would end at 953, so it is pulled
    // back to 510.
    QTest::newRow("right edge") << QPoint(0, 0) << QPoint(600, 50) << twoRows << QPoint(800 - 290, 50);
    // 510 + 290 = 800 and 531 + 69 = 600: the popup touches both edges and must not be moved.
    QTest::newRow("exactly fits") << QPoint(0, 0) << QPoint(447, 531) << twoRows << QPoint(510, 531);
    QTest::newRow("bottom edge") << QPoint(0, 0) << QPoint(100, 560) << twoRows << QPoint(163, 600 - 69);
    QTest::newRow("taller than the space below")
        << QPoint(0, 0) << QPoint(20, 400) << settings << QPoint(83, 600 - 280);
    // Each axis is clamped on its own, to 800 - 268 and 600 - 280, even though the popup then
    // covers its button.
    QTest::newRow("both edges") << QPoint(0, 0) << QPoint(700, 590) << settings << QPoint(532, 320);
    // Only the right and bottom edges hold the popup back: -90 + 63 = -27 stays off the screen.
    QTest::newRow("no clamp at the left or top")
        << QPoint(-100, -40) << QPoint(-90, -30) << twoRows << QPoint(-27, -30);
}

void ToolWindowTest::placedBesideItsButton()
{
    QFETCH(QPoint, window);
    QFETCH(QPoint, button);
    QFETCH(QString, background);
    QFETCH(QPoint, expected);

    mainWindow->move(window);
    QTRY_COMPARE(mainWindow->pos(), window);
    // mapToGlobal() starts at the window's content, whereas pos() would include a frame if there
    // is one.
    const QPoint local = button - mainWindow->mapToGlobal(QPoint(0, 0));
    ToolWindow popup(
        QImage(background), toolButton(local.x(), local.y()), mainWindow, QStringLiteral("Line"));
    // The constructor has already placed the popup; the second comparison makes sure that showing
    // it does not move it.
    QCOMPARE(popup.pos(), expected);
    popup.show();
    QCOMPARE(popup.pos(), expected);
}

void ToolWindowTest::followsTheMainWindow()
{
    ImageButton* button = toolButton(100, 50);
    ToolWindow popup(QImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")), button, mainWindow,
        QStringLiteral("Effect"));
    popup.show();
    const QPoint beside = button->mapToGlobal(QPoint(63, 0));
    QCOMPARE(popup.pos(), beside);

    mainWindow->move(mainWindow->pos() + QPoint(30, 20));
    QTRY_COMPARE(popup.pos(), beside + QPoint(30, 20));

    // A drag of the popup is undone by the next resize of the main window.
    popup.move(400, 300);
    mainWindow->resize(mainWindow->width() + 10, mainWindow->height());
    QTRY_COMPARE(popup.pos(), beside + QPoint(30, 20));

    // Also while hidden.
    popup.close();
    mainWindow->move(mainWindow->pos() + QPoint(30, 20));
    QTRY_COMPARE(popup.pos(), beside + QPoint(60, 40));
    QVERIFY(popup.isHidden());
}

// The popup is dragged away from its button first, so a wrong reaction to the other window would
// put it back and show.
void ToolWindowTest::otherWindowsDoNotMoveIt()
{
    ToolWindow popup(QImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")), toolButton(100, 50),
        mainWindow, QStringLiteral("Effect"));
    popup.show();
    popup.move(300, 200);
    QWidget other;
    other.show();
    other.move(50, 50);
    other.resize(300, 200);
    // Lets the other window's move and resize events arrive; without this the comparison could
    // pass before they had been handled.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    QCOMPARE(popup.pos(), QPoint(300, 200));
}

void ToolWindowTest::closeButtonInTheCorner_data()
{
    QTest::addColumn<QString>("background");
    QTest::addColumn<QSize>("size");

    QTest::newRow("one row") << QStringLiteral(":/icons/Background/POP_BK_COLOR_1LINE") << QSize(290, 45);
    QTest::newRow("two rows") << QStringLiteral(":/icons/Background/POP_BK_COLOR_2LINE") << QSize(290, 69);
    QTest::newRow("three rows") << QStringLiteral(":/icons/Background/POP_BK_COLOR_3LINE") << QSize(290, 93);
    QTest::newRow("tool") << QStringLiteral(":/icons/Background/POP_BK_TOOL.png") << QSize(248, 67);
    QTest::newRow("settings") << QStringLiteral(":/icons/Background/POP_BK_SETTING_MULTILANG.png")
                              << QSize(268, 280);
    QTest::newRow("about") << QStringLiteral(":/icons/Background/POP_BK_ABOUT_small.png") << QSize(248, 100);
}

void ToolWindowTest::closeButtonInTheCorner()
{
    QFETCH(QString, background);
    QFETCH(QSize, size);

    ToolWindow popup(QImage(background), toolButton(10, 10), mainWindow, QStringLiteral("Title"));
    QCOMPARE(popup.size(), size);
    QCOMPARE(popup.windowFlags() & (Qt::Tool | Qt::FramelessWindowHint), Qt::Tool | Qt::FramelessWindowHint);
    const QList<ImageButton*> buttons = popup.findChildren<ImageButton*>();
    QCOMPARE(buttons.size(), 1);
    ImageButton* close = buttons.first();
    QCOMPARE(close->imageName(), QStringLiteral("POPUP_CLOSE"));
    // 18 pixels from the right edge less the button's 12 leaves 6: at a width of 290 it spans 272
    // to 284.
    QCOMPARE(close->geometry(), QRect(size.width() - 18, 4, 12, 12));
    popup.show();
    QCOMPARE(close->geometry(), QRect(size.width() - 18, 4, 12, 12));

    // A background set late, as the drawing-tool popups do, moves it along.
    popup.setBackgroundImage(QImage(QStringLiteral(":/icons/Background/POP_BK_COLOR_3LINE")));
    // For the 248 pixel wide backgrounds this is a move from x = 230 to 272.
    QCOMPARE(close->pos(), QPoint(290 - 18, 4));

    QLabel* title = popup.findChild<QLabel*>();
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("Title"));
    QCOMPARE(title->pos(), QPoint(8, 2));
    QCOMPARE(title->styleSheet(), QStringLiteral("font-family: Arial; font-size: 14px; color: white;"));
}

void ToolWindowTest::closeOnlyHides()
{
    // The QPointer turns null if the popup is deleted, which makes the check after the click
    // possible.
    QPointer<ToolWindow> popup = new ToolWindow(QImage(QStringLiteral(":/icons/Background/POP_BK_TOOL.png")),
        toolButton(10, 10), mainWindow, QString());
    popup->show();
    popup->findChild<ImageButton*>()->click();
    // A close that deletes would wait for the event loop with a deferred delete; sending those
    // events now brings it out before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(popup);
    QVERIFY(popup->isHidden());
    QCOMPARE(popup->parentWidget(), mainWindow);
}

QTEST_MAIN(ToolWindowTest)
#include "tst_toolwindow.moc"
