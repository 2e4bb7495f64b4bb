#include "tests/support/SkinPixels.h"
#include "tools/TextToolWindow.h"
#include "tools/ToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/FramelessWindow.h"
#include "widgets/ImageButton.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QWindow>
#include <QtTest>

#include <cstring>

// The main window and its tool windows on a real desktop session (desktop_session.sh): X11 or a
// headless weston, at 100 % or 200 %. Placement is read from screenshots of the whole screen, taken
// by the X server or by the compositor, never from what Qt believes its windows' positions are.
namespace {

// The whole screen in device pixels. On Wayland the compositor's screenshooter writes it into the
// folder the session names, the only place a client can learn where its windows are.
QImage screenshot()
{
    if (!FramelessWindow::compositorPlacesWindows())
        return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    QDir folder(qEnvironmentVariable("REVUZA_SCREENSHOTS"));
    for (const QString& old : folder.entryList({ QStringLiteral("wayland-screenshot*.png") }))
        folder.remove(old);
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), QStringList());
    if (!shooter.waitForFinished(10000) || shooter.exitCode() != 0)
        return QImage();
    const QStringList shots = folder.entryList({ QStringLiteral("wayland-screenshot*.png") });
    return shots.isEmpty() ? QImage()
                           : QImage(folder.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
}

// The top-left corner of the first place where the patch appears pixel for pixel; (-1, -1) if none.
QPoint find(const QImage& shot, const QImage& patch)
{
    const QImage wanted = patch.convertToFormat(QImage::Format_RGB32);
    const auto line
        = [](const QImage& image, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y)); };
    const std::size_t rowBytes = std::size_t(wanted.width()) * sizeof(QRgb);
    for (int y = 0; y + wanted.height() <= shot.height(); ++y) {
        const QRgb* row = line(shot, y);
        for (int x = 0; x + wanted.width() <= shot.width(); ++x) {
            if (row[x] != line(wanted, 0)[0] || std::memcmp(row + x, line(wanted, 0), rowBytes) != 0)
                continue;
            int matched = 1;
            while (matched < wanted.height()
                && std::memcmp(line(shot, y + matched) + x, line(wanted, matched), rowBytes) == 0)
                ++matched;
            if (matched == wanted.height())
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

} // namespace

class DesktopTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windowAtItsSize();
    void dragByTheTopStrip();
    void toolWindowBesideItsButton_data();
    void toolWindowBesideItsButton();
    void toolWindowFollowsTheWindow();
    void keyboardIntoToolWindows();
    void cleanup();
    void cleanupTestCase();

private:
    // Where the main window's own area starts in a screenshot, found by its skin's top-right corner.
    QPoint windowOrigin(const QImage& shot) const;
    ToolWindow* open(const char* buttonName, bool hold);
    ToolWindow* shownToolWindow() const;
    // The rule of the tool windows: 3 pixels right of the button, pushed back inside the work area,
    // or inside the main window where the popup floats over it; in the main window's coordinates.
    QPoint expectedPlace(const ToolWindow* popup, const ImageButton* button) const;
    // Waits until the screenshot shows the popup at its place; the last difference found.
    int popupShownAtItsPlace(ToolWindow* popup, const ImageButton* button);

    MainWindow* window = nullptr;
    qreal ratio = 1;
};

void DesktopTest::initTestCase()
{
    window = new MainWindow;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ratio = window->devicePixelRatioF();
    qInfo("%s at %g", qPrintable(QGuiApplication::platformName()), ratio);
    QCOMPARE(window->size(), QSize(938, 768));
}

void DesktopTest::cleanup()
{
    for (ToolWindow* popup : window->findChildren<ToolWindow*>())
        popup->close();
}

void DesktopTest::cleanupTestCase()
{
    delete window;
}

QPoint DesktopTest::windowOrigin(const QImage& shot) const
{
    const QPoint corner(window->width() - 82, 0);
    const QPoint found = find(shot, window->grab(QRect(corner, QSize(82, 52))).toImage());
    return found.x() < 0 ? found : found - corner * ratio;
}

void DesktopTest::windowAtItsSize()
{
    // The top-right and bottom-left corners of the skin, as far apart as the window is large.
    QImage shot;
    QPoint origin(-1, -1);
    QTRY_VERIFY_WITH_TIMEOUT((origin = windowOrigin(shot = screenshot())).x() >= 0, 10000);
    const QRect bottomLeft(0, window->height() - 81, 10, 81);
    QCOMPARE(find(shot.copy(QRect(origin, window->size() * ratio)), window->grab(bottomLeft).toImage()),
        bottomLeft.topLeft() * ratio);
    QCOMPARE(window->grab().size(), QSize(938, 768) * ratio);
    // A button as its skin file draws it, the 2x drawing at 200 %.
    const auto* about = window->findChild<ImageButton*>(QStringLiteral("aboutButton"));
    QVERIFY(about);
    const QImage drawing(ratio == 2 ? QStringLiteral(":/icons/Normal/AboutButton@2x.png")
                                    : QStringLiteral(":/icons/Normal/AboutButton.png"));
    QCOMPARE(drawing.size(), about->size() * ratio);
    QCOMPARE(differingOpaquePixels(shot, drawing, origin + about->mapTo(window, QPoint()) * ratio), 0);
    qInfo("the window's area is %dx%d device pixels at (%d, %d)", int(938 * ratio), int(768 * ratio),
        origin.x(), origin.y());
}

void DesktopTest::dragByTheTopStrip()
{
    const auto send = [this](QEvent::Type type, QPoint local, Qt::MouseButtons held) {
        QMouseEvent event(type, local, window->mapToGlobal(local), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(window, &event);
    };
    QPoint before(-1, -1);
    QTRY_VERIFY_WITH_TIMEOUT((before = windowOrigin(screenshot())).x() >= 0, 10000);
    const QPoint position = window->pos();
    const QPoint press(400, 10);
    const QPoint step(50, 20);
    send(QEvent::MouseButtonPress, press, Qt::LeftButton);
    send(QEvent::MouseMove, press + step, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, press + step, Qt::NoButton);
    if (FramelessWindow::compositorPlacesWindows()) {
        // Handed to the compositor, which moves the window with the pointer; no pointer here, so
        // the window stays where it was, and the program never asked to place it itself.
        QCOMPARE(window->pos(), position);
        QTest::qWait(200);
        QCOMPARE(windowOrigin(screenshot()), before);
    } else {
        QTRY_COMPARE(window->pos(), position + step);
        QTRY_COMPARE_WITH_TIMEOUT(windowOrigin(screenshot()), before + step * ratio, 10000);
        window->move(position);
        QTRY_COMPARE_WITH_TIMEOUT(windowOrigin(screenshot()), before, 10000);
    }
}

ToolWindow* DesktopTest::shownToolWindow() const
{
    for (ToolWindow* popup : window->findChildren<ToolWindow*>()) {
        if (popup->isVisible())
            return popup;
    }
    return nullptr;
}

ToolWindow* DesktopTest::open(const char* buttonName, bool hold)
{
    auto* button = window->findChild<ImageButton*>(QLatin1String(buttonName));
    if (!button)
        return nullptr;
    if (hold) {
        QTest::mousePress(button, Qt::LeftButton);
        QDeadlineTimer deadline(3000);
        while (!shownToolWindow() && !deadline.hasExpired())
            QTest::qWait(20);
        QTest::mouseRelease(button, Qt::LeftButton);
    } else {
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ToolWindow* popup = shownToolWindow();
    if (popup && !QTest::qWaitForWindowExposed(popup))
        return nullptr;
    return popup;
}

QPoint DesktopTest::expectedPlace(const ToolWindow* popup, const ImageButton* button) const
{
    QPoint place = button->mapTo(window, QPoint(button->width() + 3, 0));
    if (FramelessWindow::compositorPlacesWindows()) {
        place.setX(qMin(place.x(), window->width() - popup->width()));
        place.setY(qMin(place.y(), window->height() - popup->height()));
    } else {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        QPoint global = window->mapToGlobal(place);
        global.setX(qMin(global.x(), area.width() - popup->width()));
        global.setY(qMin(global.y(), area.height() - popup->height()));
        place = window->mapFromGlobal(global);
    }
    return place;
}

int DesktopTest::popupShownAtItsPlace(ToolWindow* popup, const ImageButton* button)
{
    const QImage drawn = popup->grab().toImage();
    int differing = -1;
    QDeadlineTimer deadline(10000);
    do {
        QTest::qWait(50);
        const QImage shot = screenshot();
        const QPoint origin = windowOrigin(shot);
        if (origin.x() < 0)
            continue;
        differing = differingOpaquePixels(shot, drawn, origin + expectedPlace(popup, button) * ratio);
    } while (differing != 0 && !deadline.hasExpired());
    return differing;
}

void DesktopTest::toolWindowBesideItsButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("hold");
    for (const char* name :
        { "ICON_LINE", "ICON_CIRCLE", "ICON_ERASE", "ICON_TEXT", "ICON_MASK_CIRCLE", "ICON_EFFECT_COLOR" })
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("ICON_SETTING") << QStringLiteral("ICON_SETTING") << false;
    QTest::newRow("aboutButton") << QStringLiteral("aboutButton") << false;
}

void DesktopTest::toolWindowBesideItsButton()
{
    QFETCH(QString, button);
    QFETCH(bool, hold);
    ToolWindow* popup = open(qPrintable(button), hold);
    QVERIFY(popup);
    const int differing = popupShownAtItsPlace(popup, window->findChild<ImageButton*>(button));
    QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
}

void DesktopTest::toolWindowFollowsTheWindow()
{
    ToolWindow* popup = open("ICON_LINE", true);
    QVERIFY(popup);
    const auto* button = window->findChild<ImageButton*>(QStringLiteral("ICON_LINE"));
    // Wider and taller, and moved where a window may move itself.
    window->resize(window->width() + 40, window->height() + 30);
    if (!FramelessWindow::compositorPlacesWindows())
        window->move(window->pos() + QPoint(70, 50));
    QCOMPARE(popupShownAtItsPlace(popup, button), 0);
    window->resize(938, 768);
    QTRY_COMPARE(popupShownAtItsPlace(popup, button), 0);
}

void DesktopTest::keyboardIntoToolWindows()
{
    // Keys go to the window with the keyboard and on to its focused field, as a desktop delivers them.
    const auto type = [](QWidget* field, QList<Qt::Key> keys) {
        field->setFocus();
        for (Qt::Key key : keys)
            QTest::keyClick(field->window()->windowHandle(), key);
    };

    auto* textTool = qobject_cast<TextToolWindow*>(open("ICON_TEXT", true));
    QVERIFY(textTool);
    auto* size = textTool->findChildren<QComboBox*>().value(1);
    QVERIFY(size && size->isEditable());
    size->lineEdit()->selectAll();
    type(size->lineEdit(), { Qt::Key_3, Qt::Key_7 });
    QCOMPARE(size->currentText(), QStringLiteral("37"));
    QCOMPARE(window->currentCanvas()->fontSize, 37);
    textTool->close();

    ToolWindow* settings = open("ICON_SETTING", false);
    QVERIFY(settings);
    auto* list = settings->findChildren<QComboBox*>().value(2);
    QVERIFY(list);
    const int before = list->currentIndex();
    type(list, { before == 0 ? Qt::Key_Down : Qt::Key_Up });
    QVERIFY(list->currentIndex() != before);
    type(list, { before == 0 ? Qt::Key_Up : Qt::Key_Down });
    QCOMPARE(list->currentIndex(), before);
}

QTEST_MAIN(DesktopTest)
#include "tst_desktop.moc"
