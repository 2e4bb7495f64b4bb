#include "ProgramWindow.h"
#include "tests/support/SkinPixels.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QProcess>
#include <QtTest>

// The shipped program on a real X server, seen from outside: started as a user starts it, its
// window found, measured and looked at, then closed through the window manager's request.
class tst_Program : public QObject
{
    Q_OBJECT

private slots:
    void startsShowsItsSkinAndCloses();
    void takesTheDesktopScale();

private:
    // Starts the program as a user does and waits for its window; false if none appears.
    bool start(QProcess& program, ProgramWindow& window);
    // The scale the session's desktop asks for (desktop_session.sh), 1 on a plain X server.
    static double desktopScale() { return qEnvironmentVariable("REVUZA_DESKTOP_SCALE", "1").toDouble(); }
};

namespace {

QColor pieceColour(const char* piece, int x, int y)
{
    const QImage image(QStringLiteral(":/icons/Background_Sub/%1.png").arg(QLatin1String(piece)));
    return image.isNull() ? QColor() : image.pixelColor(x, y);
}

} // namespace

bool tst_Program::start(QProcess& program, ProgramWindow& window)
{
    if (!window.connected())
        return false;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // libxkbcommon-x11 hands strndup names that end at their length, not at a NUL, which the
    // sanitizer's strict string checks report on every connection to an X server.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (environment.contains(QStringLiteral("ASAN_OPTIONS")))
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
            environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    // Qt's own debug categories would bury the program's lines.
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    // The program must scale by itself, as it does when started from the desktop's menu.
    for (const char* name :
        { "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCALE_FACTOR_ROUNDING_POLICY", "QT_SCALE_FACTOR" })
        environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(REVUZA_PROGRAM), QStringList());
    if (!program.waitForStarted())
        return false;
    QDeadlineTimer deadline(20000);
    while (!window.find(QStringLiteral("Diduvade Revuza")) && !deadline.hasExpired())
        QTest::qWait(20);
    return window.find(QStringLiteral("Diduvade Revuza"));
}

void tst_Program::startsShowsItsSkinAndCloses()
{
    if (desktopScale() != 1)
        QSKIP("the skin's pixels are measured at 100 %");
    ProgramWindow window;
    QProcess program;
    QVERIFY(start(program, window));
    QCOMPARE(window.size(), QSize(938, 768));

    // The skin: flat fill beside the panel and right of the canvas, the top and bottom bars, and
    // the live canvas's picture in its frame (not the fill).
    const QColor fill = pieceColour("VIDEO_FRAME_MID_MID", 0, 0);
    QVERIFY(fill.isValid());
    QTRY_COMPARE(QColor(window.pixel(20, 300)), fill);
    QImage shot = window.grab();
    QCOMPARE(shot.size(), QSize(938, 768));
    QCOMPARE(shot.pixelColor(927, 300), fill);
    QCOMPARE(shot.pixelColor(20, 600), fill);
    QCOMPARE(shot.pixelColor(700, 10), pieceColour("VIDEO_FRAME_TOP_MID", 0, 10));
    QCOMPARE(shot.pixelColor(300, 760), pieceColour("VIDEO_FRAME_BOT_MID", 0, 760 - 687));
    QCOMPARE(shot.pixelColor(1, 300), pieceColour("VIDEO_FRAME_MID_LEFT", 1, 0));
    // The live canvas at (174, 25), 745 x 668: its grey border, the black above the start picture
    // fitted to 745 x 558, and the picture itself.
    QCOMPARE(shot.pixelColor(175, 300), QColor(0x48, 0x48, 0x48));
    QCOMPARE(shot.pixelColor(546, 40), QColor(Qt::black));
    QVERIFY(shot.pixelColor(546, 359) != fill && shot.pixelColor(546, 359) != QColor(Qt::black));
    // The about button's own image at its place.
    const QImage about(QStringLiteral(":/icons/Normal/AboutButton.png"));
    QCOMPARE(shot.pixelColor(34 + 17, 713 + 17), about.pixelColor(17, 17));

    // A real click on the expand button folds the panel away: the window shrinks by the panel's
    // width and moves right, so its right edge stays; a second click brings both back.
    const QPoint start = window.position();
    const auto clickExpand = [&] {
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                     { QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window.id()),
                         QStringLiteral("20"), QStringLiteral("112"), QStringLiteral("click"),
                         QStringLiteral("1") }),
            0);
    };
    clickExpand();
    QTRY_COMPARE(window.size(), QSize(800, 768));
    QTRY_COMPARE(window.position(), start + QPoint(138, 0));
    clickExpand();
    QTRY_COMPARE(window.size(), QSize(938, 768));
    QTRY_COMPARE(window.position(), start);

    window.requestClose();
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

void tst_Program::takesTheDesktopScale()
{
    // The window's 938 x 768 at the desktop's scale, fractional ones included; at 200 % the
    // about button's 2x drawing pixel for pixel.
    ProgramWindow window;
    QProcess program;
    QVERIFY(start(program, window));
    const double scale = desktopScale();
    QTRY_COMPARE(window.size(), QSize(qRound(938 * scale), qRound(768 * scale)));
    if (scale == 2) {
        const QImage about(QStringLiteral(":/icons/Normal/AboutButton@2x.png"));
        QTRY_COMPARE_WITH_TIMEOUT(differingOpaquePixels(window.grab(), about, QPoint(68, 1426)), 0, 10000);
    }
    window.requestClose();
    QVERIFY(program.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(tst_Program)
#include "tst_program.moc"
