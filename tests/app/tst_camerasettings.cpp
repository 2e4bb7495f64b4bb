/*
 * Runs a LiveSource against a simulated camera and checks that what Config holds for a camera
 * reaches the device whenever it opens. A test first fills the store and plugs cameras in, then
 * start() builds the source with the CameraSettings that act on it, and openCamera() drives the
 * source until it runs. The store is cleared once for the whole run, so entries written by one
 * test are still there in the next.
 */
#include "FakeCamera.h"
#include "tests/support/LastFrameSink.h"
#include "tests/support/LiveSourceTestHook.h"

#include "app/CameraSettings.h"
#include "app/Config.h"
#include "sources/LiveSource.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Control = FakeCamera::Control;

// The user's camera choices kept in the settings store and set again whenever the camera opens.
class tst_CameraSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void storedChoicesSetAgainOnEveryOpen();
    void chosenCameraFromTheStore();
    void settingsKeyHoldsAnySerial();

private:
    void start();
    void openCamera();

    LastFrameSink sink;
    TestClock clock;
    // Declared after the sink and before settings: members are destroyed in reverse order, so
    // neither object outlives the one whose pointer it was given.
    std::unique_ptr<LiveSource> source;
    std::unique_ptr<CameraSettings> settings;
};

void tst_CameraSettings::initTestCase()
{
    // The two names decide which store QSettings opens, so they come before its first use, and the
    // store is emptied before Config is first asked for.
    QCoreApplication::setOrganizationName(QStringLiteral("Norwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Diduvade Revuza"));
    QSettings().clear();
    QVERIFY(Config::self());
}

void tst_CameraSettings::init()
{
    FakeCamera::reset();
    clock.set(0);
}

void tst_CameraSettings::cleanup()
{
    // settings was given a plain pointer to the source, so it goes first. Only with the source
    // gone as well must the count of open device handles be back at zero.
    settings.reset();
    source.reset();
    QCOMPARE(FakeCamera::openHandles(), 0);
}

void tst_CameraSettings::start()
{
    source = std::make_unique<LiveSource>(&sink, Config::resolution(), Config::recordingResolution());
    LiveSourceTestHook::takeOver(*source);
    settings = std::make_unique<CameraSettings>(source.get(), nullptr);
}

void tst_CameraSettings::openCamera()
{
    // A source that runs may not have its controls set yet, so these are waited for separately
    // before a test reads them from the camera.
    LiveSourceTestHook::settle(*source, clock);
    QVERIFY(source->running());
    LiveSourceTestHook::waitForControls(*source);
}

void tst_CameraSettings::storedChoicesSetAgainOnEveryOpen()
{
    const FakeCamera::Model webcam = FakeCamera::webcam(FakeCamera::Format::Yuyv);
    FakeCamera::setModel(webcam);
    const QString key = QStringLiteral("1d6b:0102:WC-1");
    Config::setCameraResolution(key, QSize(640, 480));
    Config::setCameraRecordingResolution(key, QSize(1280, 720));
    Config::setPictureControl(key, PictureControl::FocusAuto, 0);
    Config::setPictureControl(key, PictureControl::ExposureAuto, 0);
    Config::setPictureControl(key, PictureControl::ExposureTime, 500);
    Config::setPictureControl(key, PictureControl::WhiteBalanceAuto, 0);
    Config::setPictureControl(key, PictureControl::WhiteBalanceTemperature, 5200);
    Config::setPictureControl(key, PictureControl::PowerLineFrequency, 2);
    start();

    // The second round uses the same source and settings objects and writes nothing to the store,
    // so it passes only if the choices are applied on each open and not just the first.
    for (int round = 0; round < 2; ++round) {
        FakeCamera::plug();
        openCamera();
        QCOMPARE(source->camera().key(), key);
        QCOMPARE(FakeCamera::negotiations().last(), QSize(640, 480));
        QCOMPARE(source->recordingResolution(), QSize(1280, 720));
        QCOMPARE(FakeCamera::control(Control::FocusAuto), 0);
        // The stored 0 for automatic exposure arrives as 1, because V4L2 numbers its exposure
        // modes and 1 is the manual one. White balance and focus are plain switches and keep their
        // 0.
        QCOMPARE(FakeCamera::control(Control::AutoExposureMode), 1);
        QCOMPARE(FakeCamera::control(Control::ExposureTime), 500);
        QCOMPARE(FakeCamera::control(Control::WhiteBalanceTemperatureAuto), 0);
        QCOMPARE(FakeCamera::control(Control::WhiteBalanceTemperature), 5200);
        QCOMPARE(FakeCamera::control(Control::PowerLineFrequency), 2);

        // Unplugged, the camera forgets: it comes back with its own defaults.
        FakeCamera::unplug();
        // The comma expression makes each poll run check() before it looks at the state. The extra
        // parentheses keep the macro from taking the comma as an argument separator.
        QTRY_VERIFY((LiveSourceTestHook::check(*source), !source->running()));
        QTRY_VERIFY((LiveSourceTestHook::check(*source), FakeCamera::openHandles() == 0));
        FakeCamera::setModel(webcam);
    }

    // The document camera keeps the resolution table.
    FakeCamera::setModel(FakeCamera::documentCamera());
    FakeCamera::plug();
    openCamera();
    QCOMPARE(FakeCamera::negotiations().last(), Config::resolution());
    // Replaces the stored 500, which would otherwise outlast this test.
    Config::setPictureControl(key, PictureControl::ExposureTime, 0);
}

void tst_CameraSettings::chosenCameraFromTheStore()
{
    const int other
        = FakeCamera::addCamera(FakeCamera::webcam(FakeCamera::Format::Mjpeg, "Desk Camera", "D-7"));
    // Both cameras are present before the source starts, so the stored preference has to decide
    // between them.
    FakeCamera::plug();
    FakeCamera::plug(other);
    Config::setPreferredCamera(QStringLiteral("1d6b:0102:D-7"));
    start();
    openCamera();
    QCOMPARE(source->camera().serial, QString("D-7"));
    Config::setPreferredCamera(QString());
}

void tst_CameraSettings::settingsKeyHoldsAnySerial()
{
    // A slash separates groups in a QSettings key and a backslash is reserved too, so a serial
    // with these characters tests that Config keeps the camera's key in one piece.
    const QString key = QStringLiteral("1d6b:0102:a/b\\c=d e");
    Config::setCameraResolution(key, QSize(320, 240));
    Config::setPictureControl(key, PictureControl::PowerLineFrequency, 1);
    QCOMPARE(Config::cameraResolution(key), QSize(320, 240));
    QCOMPARE(Config::pictureControls(key), (QMap<int, int> { { PictureControl::PowerLineFrequency, 1 } }));
    // The same key cut off at its slash must find nothing. An unset resolution reads as an invalid
    // QSize, and unset controls are absent from the map.
    QVERIFY(!Config::cameraResolution(QStringLiteral("1d6b:0102:a")).isValid());
    QVERIFY(Config::pictureControls(QStringLiteral("1d6b:0102:a")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_CameraSettings)
#include "tst_camerasettings.moc"
