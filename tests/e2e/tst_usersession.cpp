#include "ProgramWindow.h"

#include "app/Config.h"
#include "ui/MainWindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The program as a new user meets it: started from its own main on a real X server with the
// simulated camera on the bus, every action real pointer and keyboard input from xdotool, every
// result looked for on the screen, on disk, on the clipboard or on the printed page.
class tst_UserSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void drawSnapshotRecordAndSwitchModes();
    void playFilmAndSlideShow();
    void clipToClipboard();
    void printToPdfPrinter();

private:
    bool startPrinter();
    bool run(const QString& program, const QStringList& arguments, QByteArray* output = nullptr);
    // Where the control with this object name sits in the program's window.
    QRect place(const char* name) const { return places.value(QLatin1String(name)); }
    void moveTo(QPoint inWindow);
    void click(const char* name);
    void drag(QPoint from, QPoint to);
    void typeIntoDialog(const QString& title, const QString& text, const char* key = "Return");
    QImage screen(const QString& name);
    QColor canvasColour(const QString& name);

    QTemporaryDir work;
    QTemporaryDir printerRoot { QStringLiteral("/tmp/revuza-cups-XXXXXX") };
    QString printerProblem;
    QProcess cupsd;
    QString printerName;
    QString cupsPdfConfig;
    QProcess program;
    ProgramWindow window;
    QHash<QString, QRect> places;
    QDir screens;
};

namespace {

bool isDark(QColor colour)
{
    return colour.value() < 60;
}

// Dark pixels along the middle row between 35 and 65 per cent of the width, within three rows:
// the line drawn across the picture.
int lineDots(const QImage& image, QRect area)
{
    int dots = 0;
    const int y = area.center().y();
    for (int x = area.left() + area.width() * 35 / 100; x < area.left() + area.width() * 65 / 100; ++x) {
        for (int dy = -3; dy <= 3; ++dy) {
            if (isDark(image.pixelColor(x, y + dy))) {
                ++dots;
                break;
            }
        }
    }
    return dots;
}

bool near(QColor a, QColor b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QString describe(QColor colour)
{
    return colour.name();
}

} // namespace

void tst_UserSession::initTestCase()
{
    for (const char* tool : { "xdotool", "xclip", "ffprobe" }) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is missing").arg(QLatin1String(tool))));
    }
    QVERIFY(window.connected());
    screens.setPath(QDir::home().filePath(QStringLiteral("screens")));
    screens.mkpath(QStringLiteral("."));

    // The program's own settings, in this test's home: snapshots and movies into fresh folders.
    QCoreApplication::setOrganizationName(QStringLiteral("Norwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Diduvade Revuza"));
    QDir(work.path()).mkpath(QStringLiteral("images"));
    QDir(work.path()).mkpath(QStringLiteral("videos"));
    QDir(work.path()).mkpath(QStringLiteral("pictures"));
    Config::setSnapshotPath(work.filePath(QStringLiteral("images")));
    Config::setRecordPath(work.filePath(QStringLiteral("videos")));
    Config::setSnapshotMode(ImageCanvas::SNAPSHOT_SINGLE);
    {
        // The same window, never shown, as a map of where the program's controls are.
        MainWindow map;
        map.setAttribute(Qt::WA_DontShowOnScreen);
        map.show();
        QCoreApplication::processEvents();
        QCOMPARE(map.size(), QSize(938, 768));
        for (QWidget* child : map.findChildren<QWidget*>()) {
            if (!child->objectName().isEmpty())
                places.insert(child->objectName(), QRect(child->mapTo(&map, QPoint()), child->size()));
        }
    }
    const QList<QPair<QString, QColor>> pictures { { "a.jpg", Qt::red }, { "b.jpg", Qt::green },
        { "c.jpg", Qt::blue } };
    for (const auto& picture : pictures) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(picture.second);
        QVERIFY(image.save(work.filePath(QStringLiteral("pictures/") + picture.first)));
    }

    if (!startPrinter())
        qInfo("No printer for this run: %s", qPrintable(printerProblem));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (printerProblem.isEmpty())
        environment.insert(QStringLiteral("CUPS_SERVER"), printerRoot.filePath(QStringLiteral("cups.sock")));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(REVUZA_PROGRAM), QStringList());
    QVERIFY(program.waitForStarted());
    QDeadlineTimer deadline(20000);
    while (!window.find(QStringLiteral("Diduvade Revuza")) && !deadline.hasExpired())
        QTest::qWait(20);
    QVERIFY(window.find(QStringLiteral("Diduvade Revuza")));
    QCOMPARE(window.size(), QSize(938, 768));
}

void tst_UserSession::cleanupTestCase()
{
    if (program.state() == QProcess::Running) {
        window.requestClose();
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }
    if (cupsd.state() == QProcess::Running) {
        cupsd.terminate();
        cupsd.waitForFinished(10000);
    }
    if (!cupsPdfConfig.isEmpty())
        QFile::remove(cupsPdfConfig);
}

bool tst_UserSession::run(const QString& name, const QStringList& arguments, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(output ? QProcess::SeparateChannels : QProcess::ForwardedChannels);
    process.start(name, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        if (!output)
            qWarning("%s failed", qPrintable(name));
        return false;
    }
    if (output)
        *output = process.readAllStandardOutput();
    return true;
}

void tst_UserSession::moveTo(QPoint inWindow)
{
    const QPoint at = window.position() + inWindow;
    QVERIFY(run(QStringLiteral("xdotool"),
        { "mousemove", "--sync", QString::number(at.x()), QString::number(at.y()) }));
    QTest::qWait(50);
}

void tst_UserSession::click(const char* name)
{
    QVERIFY2(place(name).isValid(), name);
    moveTo(place(name).center());
    QVERIFY(run(QStringLiteral("xdotool"), { "click", "1" }));
    QTest::qWait(200);
}

void tst_UserSession::drag(QPoint from, QPoint to)
{
    moveTo(from);
    QVERIFY(run(QStringLiteral("xdotool"), { "mousedown", "1" }));
    moveTo((from + to) / 2);
    moveTo(to);
    QVERIFY(run(QStringLiteral("xdotool"), { "mouseup", "1" }));
    QTest::qWait(200);
}

// Types into the program's dialog with this title once it is on the screen, then presses the key.
void tst_UserSession::typeIntoDialog(const QString& title, const QString& text, const char* key)
{
    ProgramWindow dialog;
    QDeadlineTimer deadline(10000);
    while (!dialog.find(title) && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(dialog.find(title), qPrintable(title));
    QTest::qWait(300);
    dialog.grab().save(screens.filePath(title + QStringLiteral(".png")));
    if (!text.isEmpty())
        QVERIFY(run(QStringLiteral("xdotool"), { "type", "--delay", "20", text }));
    QTest::qWait(200);
    QVERIFY(run(QStringLiteral("xdotool"), { "key", QLatin1String(key) }));
    deadline.setRemainingTime(10000);
    while (dialog.find(title) && !deadline.hasExpired())
        QTest::qWait(50);
    QVERIFY2(!dialog.find(title), qPrintable(title + QStringLiteral(" stays open")));
}

QImage tst_UserSession::screen(const QString& name)
{
    const QImage shot = window.grab();
    shot.save(screens.filePath(name + QStringLiteral(".png")));
    return shot;
}

// A checked mode button is drawn in the skin's blue.
static bool isLit(const QColor& colour)
{
    return colour.blue() > colour.red() + 60;
}

QColor tst_UserSession::canvasColour(const QString& name)
{
    // Up and left of the middle, where neither the line drawn across the live picture nor the
    // start picture's camera is.
    const QRect canvas = place("canvasStack");
    return screen(name).pixelColor(canvas.center() - QPoint(canvas.width() / 5, canvas.height() / 8));
}

void tst_UserSession::drawSnapshotRecordAndSwitchModes()
{
    const QRect canvas = place("canvasStack");
    // The camera settles for two seconds; then its grey page fills the middle of the canvas.
    QTRY_VERIFY_WITH_TIMEOUT(near(canvasColour("live"), QColor(200, 200, 200), 12), 15000);

    click("ICON_LINE");
    drag(QPoint(canvas.left() + canvas.width() * 30 / 100, canvas.center().y()),
        QPoint(canvas.left() + canvas.width() * 70 / 100, canvas.center().y()));
    // The next frames from the camera carry the line.
    QTRY_VERIFY(lineDots(screen("line"), canvas) > canvas.width() / 4);

    click("ICON_CAPTURE");
    QDir images(Config::snapshotPath());
    QTRY_COMPARE(images.entryList({ "*.jpg" }).size(), 1);
    const QImage snapshot(images.filePath(images.entryList({ "*.jpg" }).first()));
    QCOMPARE(snapshot.size(), Config::resolution());
    QVERIFY(lineDots(snapshot, snapshot.rect()) > snapshot.width() / 4);
    QVERIFY(
        near(snapshot.pixelColor(snapshot.width() / 2, snapshot.height() / 4), QColor(200, 200, 200), 12));

    click("ICON_LIVE_RECORDING");
    QTest::qWait(3000);
    click("ICON_RECORDING");
    QDir videos(Config::recordPath());
    QTRY_COMPARE(videos.entryList({ "*.mov" }).size(), 1);
    QByteArray streams;
    QTRY_VERIFY(run(QStringLiteral("ffprobe"),
        { "-v", "error", "-show_entries", "stream=codec_type,codec_name:format=duration", "-of", "csv=p=0",
            videos.filePath(videos.entryList({ "*.mov" }).first()) },
        &streams));
    const QStringList lines = QString::fromLatin1(streams).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.contains("h264,video") && lines.contains("aac,audio"), streams.constData());
    const double duration = lines.last().toDouble();
    QVERIFY2(duration > 1.5 && duration < 6.0, streams.constData());

    // Each mode shows its own canvas, its button lit: film and photograph the start picture
    // until something is opened, the drawing board white paper.
    const QColor startPicture = QColor(42, 55, 69);
    const QList<QPair<const char*, QColor>> modes { { "filmButton", startPicture },
        { "photographButton", startPicture }, { "drawingBoardButton", Qt::white } };
    for (const auto& mode : modes) {
        click(mode.first);
        const QString name = QLatin1String(mode.first);
        QTRY_VERIFY2(near(canvasColour(name), mode.second, 12), qPrintable(describe(canvasColour(name))));
        const QColor lit = screen(name).pixelColor(place(mode.first).topLeft() + QPoint(10, 4));
        QVERIFY2(isLit(lit), qPrintable(describe(lit)));
    }
    click("liveButton");
    QTRY_VERIFY(near(canvasColour("live again"), QColor(200, 200, 200), 12));
    QTRY_VERIFY(lineDots(screen("live again"), canvas) > canvas.width() / 4);
}

void tst_UserSession::playFilmAndSlideShow()
{
    const QRect canvas = place("canvasStack");
    click("filmButton");
    click("ICON_FILM_OPEN");
    typeIntoDialog(QStringLiteral("Open"), QStringLiteral(REVUZA_TEST_DATA "/film_h264_tone.mp4"));
    click("ICON_FILM_PLAY");
    // Frame n shows n in binary as bright bars: the picture changes as the film plays.
    const QImage first = screen("film").copy(canvas);
    QTRY_VERIFY(screen("film playing").copy(canvas) != first);
    click("ICON_FILM_STOP");

    click("photographButton");
    QTRY_VERIFY(
        isLit(screen("photograph mode").pixelColor(place("photographButton").topLeft() + QPoint(10, 4))));
    // A cancelled dialog leaves the start picture and the program usable.
    const QColor startPicture = canvasColour("photograph start");
    click("ICON_PHOTO_OPEN");
    typeIntoDialog(QStringLiteral("Open"), QString(), "Escape");
    QTRY_COMPARE(canvasColour("photograph cancelled"), startPicture); // the dialog's area repaints late
    click("ICON_PHOTO_OPEN");
    typeIntoDialog(QStringLiteral("Open"), work.filePath(QStringLiteral("pictures/b.jpg")));
    QTRY_VERIFY(near(canvasColour("photograph"), Qt::green));
    click("ICON_PHOTO_FORWARD");
    QTRY_VERIFY(near(canvasColour("photograph next"), Qt::blue));
    click("ICON_PHOTO_BACKWARD");
    click("ICON_PHOTO_BACKWARD");
    QTRY_VERIFY(near(canvasColour("photograph first"), Qt::red));
    // The slide show steps on by itself, a second a picture.
    click("ICON_PHOTO_SLIDE");
    QTRY_VERIFY_WITH_TIMEOUT(near(canvasColour("slide show"), Qt::green), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(near(canvasColour("slide show"), Qt::blue), 5000);
}

void tst_UserSession::clipToClipboard()
{
    click("liveButton");
    const QRect canvas = place("canvasStack");
    QTRY_VERIFY(near(canvasColour("clip"), QColor(200, 200, 200), 12));
    click("ICON_COPY");
    // A region across the left end of the line drawn before.
    drag(QPoint(canvas.left() + canvas.width() * 20 / 100, canvas.top() + canvas.height() * 40 / 100),
        QPoint(canvas.left() + canvas.width() * 40 / 100, canvas.top() + canvas.height() * 60 / 100));
    QByteArray png;
    QVERIFY(run(QStringLiteral("xclip"), { "-selection", "clipboard", "-t", "image/png", "-o" }, &png));
    const QImage clip = QImage::fromData(png, "PNG");
    QVERIFY2(!clip.isNull(), "no picture on the clipboard");
    clip.save(screens.filePath(QStringLiteral("clipboard.png")));
    // A fifth of the canvas's width of the camera's picture, and what of its height the pointer
    // crossed, give or take the pixels the pointer lands on.
    const QSize picture = Config::resolution();
    const double scale = double(canvas.width()) / picture.width();
    QVERIFY2(qAbs(clip.width() - picture.width() / 5) < 10
            && qAbs(clip.height() - int(canvas.height() / 5 / scale)) < 10,
        qPrintable(QStringLiteral("%1 x %2").arg(clip.width()).arg(clip.height())));
    QVERIFY(near(clip.pixelColor(clip.width() / 4, 5), QColor(200, 200, 200), 12));
    // The line from the live test runs from the clip's middle to its right edge.
    int dark = 0;
    for (int x = 0; x < clip.width(); ++x) {
        for (int y = clip.height() / 2 - 4; y <= clip.height() / 2 + 4; ++y) {
            if (isDark(clip.pixelColor(x, y))) {
                ++dark;
                break;
            }
        }
    }
    QVERIFY2(dark > clip.width() / 3, "the line is not in the clip");
}

// A CUPS of this test's own: cupsd in the foreground with its files in a temporary folder,
// speaking on a socket there, and one cups-pdf queue that writes into that folder. The backend
// reads its settings from /etc/cups only, so the queue's file there lives as long as the test.
bool tst_UserSession::startPrinter()
{
    if (geteuid() != 0) {
        printerProblem = QStringLiteral("cupsd and the cups-pdf backend need root");
        return false;
    }
    if (!QFile::exists(QStringLiteral("/usr/sbin/cupsd"))
        || !QFile::exists(QStringLiteral("/usr/lib/cups/backend/cups-pdf"))) {
        printerProblem = QStringLiteral("cupsd or cups-pdf is not installed");
        return false;
    }
    QDir root(printerRoot.path());
    for (const char* folder : { "spool", "tmp", "cache", "state", "log", "pdf", "pdf-spool", "ppd" })
        root.mkpath(QLatin1String(folder));
    QFile::setPermissions(root.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther);
    // The filters run as the lp user and keep their temporary files there.
    ::chmod(QFile::encodeName(root.filePath(QStringLiteral("tmp"))).constData(), 01777);
    const auto write = [](const QString& path, const QString& text) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
    };
    const QString r = root.path();
    const QString socket = root.filePath(QStringLiteral("cups.sock"));
    write(root.filePath(QStringLiteral("cupsd.conf")),
        QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                       "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                       "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
            .arg(socket));
    write(root.filePath(QStringLiteral("cups-files.conf")),
        QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                       "StateDir %1/state\nAccessLog %1/log/access_log\nErrorLog %1/log/error_log\n"
                       "PageLog %1/log/page_log\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
                       "SystemGroup root\n")
            .arg(r));
    // The queue's settings file lies in the shared /etc/cups: a name of its own keeps runs that
    // overlap from writing into each other's folders.
    printerName = QStringLiteral("revuza-e2e-pdf-%1").arg(QCoreApplication::applicationPid());
    cupsPdfConfig = QStringLiteral("/etc/cups/cups-pdf-%1.conf").arg(printerName);
    write(cupsPdfConfig,
        QStringLiteral("Out %1/pdf\nAnonDirName %1/pdf\nSpool %1/pdf-spool\nLog %1/log\nLabel 0\n"
                       "TitlePref 0\n")
            .arg(r));
    cupsd.setProcessChannelMode(QProcess::ForwardedChannels);
    cupsd.start(QStringLiteral("/usr/sbin/cupsd"),
        { "-f", "-c", root.filePath(QStringLiteral("cupsd.conf")), "-s",
            root.filePath(QStringLiteral("cups-files.conf")) });
    if (!cupsd.waitForStarted()) {
        printerProblem = QStringLiteral("cupsd does not start");
        return false;
    }
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(socket) && !deadline.hasExpired())
        QTest::qWait(50);
    if (!run(QStringLiteral("lpadmin"),
            { "-h", socket, "-p", printerName, "-E", "-v", QStringLiteral("cups-pdf:/%1").arg(printerName),
                "-P", "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd" })
        || !run(QStringLiteral("lpadmin"), { "-h", socket, "-d", printerName })) {
        printerProblem = QStringLiteral("the cups-pdf queue could not be added");
        return false;
    }
    return true;
}

void tst_UserSession::printToPdfPrinter()
{
    if (!printerProblem.isEmpty())
        QSKIP(qPrintable(printerProblem));
    click("liveButton");
    QTRY_VERIFY(near(canvasColour("print"), QColor(200, 200, 200), 12));
    click("ICON_PRINT");
    typeIntoDialog(QStringLiteral("Print"), QString());
    // cups-pdf writes the page in place: it is done once the file reads as a whole PDF.
    QDir pdfs(printerRoot.filePath(QStringLiteral("pdf")));
    const QString page = QDir::home().filePath(QStringLiteral("page"));
    QByteArray quiet;
    QTRY_VERIFY_WITH_TIMEOUT(pdfs.entryList({ "*.pdf" }).size() == 1
            && run(QStringLiteral("pdftoppm"),
                { "-png", "-r", "30", "-singlefile", pdfs.filePath(pdfs.entryList({ "*.pdf" }).first()),
                    page },
                &quiet),
        30000);
    QFile::copy(
        pdfs.filePath(pdfs.entryList({ "*.pdf" }).first()), screens.filePath(QStringLiteral("printed.pdf")));
    const QImage printed(page + QStringLiteral(".png"));
    QVERIFY(!printed.isNull());
    printed.save(screens.filePath(QStringLiteral("printed page.png")));
    // A portrait page with the landscape picture turned a quarter clockwise to fill its height,
    // centred: white paper left and right, the grey page between, the line now upright in the
    // middle and the camera's white corner mark at the top right.
    const int w = printed.width();
    const int h = printed.height();
    QVERIFY(h > w);
    QVERIFY(near(printed.pixelColor(2, h / 2), Qt::white, 8));
    QVERIFY(near(printed.pixelColor(w - 3, h / 2), Qt::white, 8));
    QVERIFY(near(printed.pixelColor(w / 2, h / 4), QColor(200, 200, 200), 20));
    QVERIFY(near(printed.pixelColor(w / 4, h / 20), QColor(200, 200, 200), 20));
    int dark = 0;
    for (int y = h * 35 / 100; y < h * 65 / 100; ++y) {
        for (int dx = -3; dx <= 3; ++dx) {
            if (printed.pixelColor(w / 2 + dx, y).value() < 140) {
                ++dark;
                break;
            }
        }
    }
    QVERIFY2(dark > h / 5, "the line is not on the page");
    const QSize picture = Config::resolution();
    const int right = (w + h * picture.height() / picture.width()) / 2;
    QVERIFY(near(printed.pixelColor(right - 6, 6), Qt::white, 20));
}

QTEST_MAIN(tst_UserSession)
#include "tst_usersession.moc"
