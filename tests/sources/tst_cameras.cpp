/*
 * Runs LiveSource against a simulated camera and checks which camera it opens, the size and
 * colours it streams, and the control requests it sends. A test describes its cameras and plugs
 * them in, then makes a source and drives it by calling check() and advancing a test clock, so
 * settle times pass without waiting. Results come back two ways: frames through the shared sink,
 * and control transfers through the fake camera's log, which writes() turns into plain values. The
 * fake camera's state is shared by the whole program, so it is reset before each test, and the
 * source is destroyed after each one before handles are counted. Closing and control requests
 * finish in the background, which is why many checks poll or wait first.
 */
#include "FakeCamera.h"
#include "tests/support/LastFrameSink.h"
#include "tests/support/LiveSourceTestHook.h"

#include "sources/LiveSource.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// Lets Format travel through the data table's column and QFETCH. The macro has to stand outside
// any namespace and before the first such use.
Q_DECLARE_METATYPE(FakeCamera::Format)

using Control = FakeCamera::Control;
using Format = FakeCamera::Format;

namespace {

// Four coloured quarters: every channel high and low somewhere, so a swapped or shifted channel shows.
QImage quarters(QSize size)
{
    // The image starts uninitialised, and the four rectangles cover it fully only when both sides
    // are even, as with 1280x720, where each quarter is 640x360.
    QImage image(size, QImage::Format_RGB888);
    QPainter painter(&image);
    const int w = size.width() / 2, h = size.height() / 2;
    painter.fillRect(0, 0, w, h, QColor(220, 40, 40));
    painter.fillRect(w, 0, w, h, QColor(40, 200, 60));
    painter.fillRect(0, h, w, h, QColor(50, 70, 210));
    painter.fillRect(w, h, w, h, QColor(230, 210, 40));
    return image;
}

// Compares channel by channel, since JPEG compression and the conversion from YUV to RGB don't
// return the exact colours. With a tolerance of 8, a red of 220 may arrive as anything from 212 to
// 228.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// The standard controls' places, as the camera terminal (1) and processing unit (2) list them.
struct Place
{
    uint8_t unit;
    uint8_t selector;
};

Place placeOf(Control control)
{
    switch (control) {
    case Control::AutoExposureMode:
        return { 1, 0x02 };
    case Control::ExposureTime:
        return { 1, 0x04 };
    case Control::Focus:
        return { 1, 0x06 };
    case Control::Zoom:
        return { 1, 0x0B };
    case Control::FocusAuto:
        return { 1, 0x08 };
    case Control::Brightness:
        return { 2, 0x02 };
    case Control::PowerLineFrequency:
        return { 2, 0x05 };
    case Control::WhiteBalanceTemperature:
        return { 2, 0x0A };
    case Control::WhiteBalanceTemperatureAuto:
        return { 2, 0x0B };
    }
    // Reached only for a value without a case above; no case returns this place.
    return { 0, 0 };
}

// The values written to a control, in order, as the camera's log has them.
QList<int> writes(Control control)
{
    const Place place = placeOf(control);
    QList<int> values;
    for (const FakeCamera::Transfer& t : FakeCamera::transfers()) {
        // Reads and failed requests are left out, so a write the camera didn't accept doesn't
        // appear in the list.
        if (t.set && t.unit == place.unit && t.selector == place.selector && t.result > 0) {
            // The bytes arrive lowest first, so they are put together from the last one back: 0x88
            // 0x13 gives 0x13, then 0x1388, which is 5000.
            int value = 0;
            for (int i = t.data.size() - 1; i >= 0; --i)
                value = value << 8 | uint8_t(t.data[i]);
            // Two-byte values are taken as signed, which brightness needs: 0xFFC0 is read as 65472
            // and becomes -64. Other lengths stay as assembled.
            if (t.data.size() == 2)
                value = int16_t(value);
            values << value;
        }
    }
    return values;
}

} // namespace

class tst_Cameras : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void otherCameraShowsItsColours_data();
    void otherCameraShowsItsColours();
    void documentCameraIsPreferred();
    void chosenCameraIsPreferred();
    void cameraWithoutUsableFormatIsPassedOver();
    void sizeFallsBackToNearest_data();
    void sizeFallsBackToNearest();
    void pictureControlsWrittenAndReadBack();
    void onlyListedControlsAreSent();
    void panelCommandsUseStandardControls();
    void silentCameraLeavesWindowResponsive();

private:
    LiveSource* makeSource(QSize resolution = QSize(1280, 720));
    // Checks until a camera is open, the settle time passing at once.
    void openCamera();
    void check() { LiveSourceTestHook::check(*source); }
    // Requests are carried out away from the calling thread, so a test calls this before it looks
    // at the log or at the camera's values.
    void waitForControls() { LiveSourceTestHook::waitForControls(*source); }

    LastFrameSink sink;
    TestClock clock;
    // Declared after the sink whose address it is given, so it is destroyed before the sink.
    std::unique_ptr<LiveSource> source;
};

// The sink lives as long as the test object, so its count and picture are cleared here. Otherwise
// a frame from the previous test could satisfy a wait for the first frames of this one.
void tst_Cameras::init()
{
    FakeCamera::reset();
    clock.set(0);
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.count = 0;
    sink.last = QImage();
}

// The source has to go first, because destroying it is what gives back its handle and devices. The
// two counts then show that nothing stayed open, in every test.
void tst_Cameras::cleanup()
{
    source.reset();
    QCOMPARE(FakeCamera::openHandles(), 0);
    QCOMPARE(FakeCamera::liveDevices(), 0);
}

// The member keeps ownership; the returned pointer is only for use. A new source is constructed
// before the assignment destroys the old one, so tests that need a second source reset the first
// beforehand.
LiveSource* tst_Cameras::makeSource(QSize resolution)
{
    source = std::make_unique<LiveSource>(&sink, resolution, resolution);
    LiveSourceTestHook::takeOver(*source);
    return source.get();
}

void tst_Cameras::openCamera()
{
    // The first check notices the camera and starts its settle time; the second, exactly settleMs
    // later, opens it.
    check();
    clock.advance(LiveSource::settleMs);
    check();
    QVERIFY(source->running());
}

void tst_Cameras::otherCameraShowsItsColours_data()
{
    QTest::addColumn<Format>("format");
    QTest::newRow("MJPEG") << Format::Mjpeg;
    QTest::newRow("YUYV") << Format::Yuyv;
    QTest::newRow("NV12") << Format::Nv12;
}

void tst_Cameras::otherCameraShowsItsColours()
{
    QFETCH(Format, format);
    // Model and picture are set before the camera is plugged in, so the source meets them from its
    // first look.
    FakeCamera::setModel(FakeCamera::webcam(format));
    const QImage picture = quarters(QSize(1280, 720));
    FakeCamera::setPicture(picture);
    FakeCamera::plug();
    makeSource();
    openCamera();
    QVERIFY(!source->camera().isDocumentCamera());
    // Waiting for a second frame shows that the stream keeps running, not just that it started.
    QTRY_VERIFY(sink.frames() > 1);
    const QImage shown = sink.lastFrame();
    QCOMPARE(shown.size(), QSize(1280, 720));
    // These are the centres of the four quarters, far from the edges where compression and shared
    // colour samples blend neighbours.
    for (const QPoint& at : { QPoint(320, 180), QPoint(960, 180), QPoint(320, 540), QPoint(960, 540) }) {
        QVERIFY2(near(shown.pixelColor(at), picture.pixelColor(at), 8),
            qPrintable(QStringLiteral("%1 at %2,%3 for %4")
                           .arg(shown.pixelColor(at).name())
                           .arg(at.x())
                           .arg(at.y())
                           .arg(picture.pixelColor(at).name())));
    }
}

void tst_Cameras::documentCameraIsPreferred()
{
    // addCamera() returns the number that plug() and unplug() take. Without a number they act on
    // the fake's standard camera, here the document camera.
    const int webcam = FakeCamera::addCamera(FakeCamera::webcam(Format::Mjpeg));
    FakeCamera::plug(webcam); // first on the bus
    FakeCamera::plug();
    makeSource();
    openCamera();
    QVERIFY(source->camera().isDocumentCamera());
    QCOMPARE(source->cameras().size(), 2);
    QVERIFY(source->cameraSizes().isEmpty()); // its sizes are the fixed table

    // Without it, the other camera is used, with the same settle time.
    source.reset();
    FakeCamera::unplug();
    makeSource();
    check();
    // Tests the limit exactly: one millisecond short of settleMs the camera must still be closed,
    // and at settleMs it must be open.
    clock.advance(LiveSource::settleMs - 1);
    check();
    QVERIFY(!source->running());
    clock.advance(1);
    check();
    QVERIFY(source->running());
    QCOMPARE(source->camera().vendor, quint16(0x1D6B));
    QCOMPARE(source->cameraSizes(), (QList<QSize> { QSize(640, 480), QSize(1280, 720) }));
}

void tst_Cameras::chosenCameraIsPreferred()
{
    // Both webcams carry the same name and differ in their serial, so the serial shows which one
    // was really opened.
    const int first = FakeCamera::addCamera(FakeCamera::webcam(Format::Mjpeg, "Web Camera", "A"));
    const int second = FakeCamera::addCamera(FakeCamera::webcam(Format::Yuyv, "Web Camera", "B"));
    FakeCamera::plug(first);
    FakeCamera::plug(second);
    FakeCamera::plug();
    makeSource();
    QList<CameraInfo> cameras = source->cameras();
    QCOMPARE(cameras.size(), 3);
    // Drops the document camera from the list, so that indexes 0 and 1 below mean the two webcams.
    cameras.erase(std::remove_if(cameras.begin(), cameras.end(),
                      [](const CameraInfo& c) { return c.isDocumentCamera(); }),
        cameras.end());
    QCOMPARE(cameras.size(), 2);
    QCOMPARE(cameras[0].name, QString("Web Camera"));
    QCOMPARE(cameras[1].name, QString("Web Camera"));
    QVERIFY(cameras[0].address != cameras[1].address); // what tells equal names apart
    QVERIFY(cameras[0].key() != cameras[1].key());

    // Takes the second webcam, since neither the first in the list nor the preferred document
    // camera would show that the choice was followed.
    source->setPreferredCamera(cameras[1].key());
    openCamera();
    QCOMPARE(source->camera().serial, QString("B"));

    // Chosen while another is open: that one is closed and the chosen one opened.
    source->setPreferredCamera(cameras[0].key());
    QVERIFY(!source->running());
    // The comma expression runs check() again at every poll, so the source keeps moving forward
    // while the test waits for the old handle to close.
    QTRY_VERIFY((check(), FakeCamera::openHandles() == 0));
    // The handle goes before the closing thread has finished: settle waits for both.
    LiveSourceTestHook::settle(*source, clock);
    QCOMPARE(source->camera().serial, QString("A"));

    // Chosen but absent: the document camera, as without a choice.
    source.reset();
    // The key still names the webcam with serial A, which is now gone, while B and the document
    // camera remain plugged in.
    FakeCamera::unplug(first);
    makeSource();
    source->setPreferredCamera(cameras[0].key());
    openCamera();
    QVERIFY(source->camera().isDocumentCamera());
}

void tst_Cameras::cameraWithoutUsableFormatIsPassedOver()
{
    FakeCamera::Model useless = FakeCamera::webcam(Format::Mjpeg, "No Picture", "X");
    // With no formats the camera can be found but not streamed from. It is plugged in first, so it
    // comes up before the good one.
    useless.formats.clear();
    const int bad = FakeCamera::addCamera(useless);
    const int good = FakeCamera::addCamera(FakeCamera::webcam(Format::Nv12));
    FakeCamera::plug(bad);
    FakeCamera::plug(good);
    makeSource();
    check();
    clock.advance(LiveSource::settleMs);
    check();
    QVERIFY(!source->running());
    // The failed attempt must give its handle back before the next camera gets its turn.
    QCOMPARE(FakeCamera::openHandles(), 0);
    // The good camera gets a settle time of its own: this check starts it, and the one after the
    // clock has moved opens the camera.
    check();
    clock.advance(LiveSource::settleMs);
    check();
    QVERIFY(source->running());
    QCOMPARE(source->camera().serial, QString("WC-1"));
}

void tst_Cameras::sizeFallsBackToNearest_data()
{
    QTest::addColumn<QSize>("asked");
    QTest::addColumn<QSize>("streamed");
    QTest::newRow("offered") << QSize(640, 480) << QSize(640, 480);
    // Lies between the two offered sizes: its 786432 pixels are closer to the 921600 of 1280x720
    // than to the 307200 of 640x480. The next two rows lie beyond either end of the range.
    QTest::newRow("XGA") << QSize(1024, 768) << QSize(1280, 720);
    QTest::newRow("FHD") << QSize(1920, 1080) << QSize(1280, 720);
    QTest::newRow("small") << QSize(320, 240) << QSize(640, 480);
}

void tst_Cameras::sizeFallsBackToNearest()
{
    QFETCH(QSize, asked);
    QFETCH(QSize, streamed);
    FakeCamera::setModel(FakeCamera::webcam(Format::Yuyv));
    FakeCamera::plug();
    makeSource(asked);
    openCamera();
    // Comparing the whole list also shows that the size was settled in one negotiation, without
    // trying the asked size first.
    QCOMPARE(FakeCamera::negotiations(), QList<QSize> { streamed });
    QTRY_COMPARE(sink.lastFrame().size(), streamed);
}

void tst_Cameras::pictureControlsWrittenAndReadBack()
{
    FakeCamera::setModel(FakeCamera::webcam(Format::Mjpeg));
    FakeCamera::plug();
    makeSource();
    // The spy has to exist before the camera opens, or it could miss the signal that announces the
    // first reading of the controls.
    QSignalSpy changed(source.get(), &LiveSource::pictureControlsChanged);
    openCamera();
    QTRY_VERIFY(changed.count() > 0);
    PictureControls controls = source->pictureControls();
    // The list has one entry for each kind, in the order of the kinds, which is what allows
    // indexing it by kind below.
    QCOMPARE(controls.size(), int(PictureControl::KindCount));
    for (const PictureControl& control : controls)
        QVERIFY(control.offered);
    QCOMPARE(controls[PictureControl::ExposureTime].min, 3);
    QCOMPARE(controls[PictureControl::ExposureTime].max, 2047);
    QCOMPARE(controls[PictureControl::WhiteBalanceTemperature].max, 6500);
    QCOMPARE(controls[PictureControl::ExposureAuto].value, 1); // aperture priority counts as automatic

    struct Case
    {
        PictureControl::Kind kind;
        int value;
        Control control;
        int sent; // as the camera holds it
    };
    // The order matters: automatic exposure and white balance are switched off before their manual
    // values are written. The switch for exposure is translated on the way, 0 into mode 1 and 1
    // into mode 8.
    const Case cases[] = {
        { PictureControl::FocusAuto, 0, Control::FocusAuto, 0 },
        { PictureControl::ExposureAuto, 0, Control::AutoExposureMode, 1 },
        { PictureControl::ExposureTime, 100, Control::ExposureTime, 100 },
        { PictureControl::ExposureTime, 99999, Control::ExposureTime, 2047 }, // clamped into the range
        { PictureControl::WhiteBalanceAuto, 0, Control::WhiteBalanceTemperatureAuto, 0 },
        { PictureControl::WhiteBalanceTemperature, 5000, Control::WhiteBalanceTemperature, 5000 },
        { PictureControl::PowerLineFrequency, 2, Control::PowerLineFrequency, 2 },
        { PictureControl::ExposureAuto, 1, Control::AutoExposureMode, 8 },
    };
    for (const Case& c : cases) {
        // With the log emptied for each row, the comparison below demands exactly one write, so a
        // repeated or additional one fails too.
        FakeCamera::clearTransfers();
        source->setPictureControl(c.kind, c.value);
        waitForControls();
        QCOMPARE(writes(c.control), QList<int> { c.sent });
        QCOMPARE(FakeCamera::control(c.control), c.sent);
    }
    // Polled, because the source's own list may catch up later than the camera itself.
    QTRY_COMPARE(source->pictureControls()[PictureControl::WhiteBalanceTemperature].value, 5000);

    // After a replug the camera is read afresh: what it holds is what the settings show.
    FakeCamera::unplug();
    check();
    check();
    QVERIFY(!source->running());
    QVERIFY(source->pictureControls().isEmpty());
    // The old handle must be closed before the camera returns, so that the reopening below starts
    // afresh.
    QTRY_VERIFY((check(), FakeCamera::openHandles() == 0));
    // Changed while unplugged, and different from the 5000 written earlier, so a remembered value
    // can't pass for a fresh reading.
    FakeCamera::setControl(Control::WhiteBalanceTemperature, 3000);
    FakeCamera::plug();
    // Forgets the signals so far; a count above zero then means that the reopened camera has been
    // read.
    changed.clear();
    openCamera();
    QTRY_VERIFY(changed.count() > 0);
    QCOMPARE(source->pictureControls()[PictureControl::WhiteBalanceTemperature].value, 3000);
    source->setPictureControl(PictureControl::FocusAuto, 1);
    waitForControls();
    QCOMPARE(FakeCamera::control(Control::FocusAuto), 1);
}

void tst_Cameras::onlyListedControlsAreSent()
{
    FakeCamera::Model model = FakeCamera::webcam(Format::Mjpeg);
    // Brightness is the only control this camera lists, so a request to any other place must come
    // from the source not consulting the list.
    model.controls = { { Control::Brightness, { 0, 255, 1, 128, 128 } } };
    FakeCamera::setModel(model);
    FakeCamera::plug();
    makeSource();
    QSignalSpy changed(source.get(), &LiveSource::pictureControlsChanged);
    openCamera();
    QTRY_VERIFY(changed.count() > 0);
    for (const PictureControl& control : source->pictureControls())
        QVERIFY(!control.offered);
    QVERIFY(!source->hasCameraZoom()); // the window zooms digitally instead

    // Tries every picture control, then zoom, focus and brightness commands. Of all these only
    // brightnessUp() may lead to a write.
    for (int kind = 0; kind < PictureControl::KindCount; ++kind)
        source->setPictureControl(PictureControl::Kind(kind), 1);
    source->zoomInStart();
    source->zoomInStop();
    source->zoomReset();
    source->autoFocus();
    source->opticalZoomPercent();
    source->brightnessUp();
    waitForControls();
    // The log hasn't been cleared since the camera was opened, so this also covers the requests
    // made while opening, reads as well as writes.
    for (const FakeCamera::Transfer& t : FakeCamera::transfers()) {
        QCOMPARE(int(t.unit), 2);
        QCOMPARE(int(t.selector), 0x02);
        QVERIFY(t.result > 0);
    }
    // A tenth of 255 is 25.5, cut to 25, and 128 + 25 makes 153.
    QCOMPARE(writes(Control::Brightness), QList<int> { 153 }); // a tenth of the range up
}

void tst_Cameras::panelCommandsUseStandardControls()
{
    FakeCamera::setModel(FakeCamera::webcam(Format::Mjpeg));
    // Set before plugging in, so that the source finds the focus locked; the last part of the test
    // depends on it being locked again.
    FakeCamera::setControl(Control::FocusAuto, 0); // locked
    FakeCamera::plug();
    makeSource();
    QSignalSpy changed(source.get(), &LiveSource::pictureControlsChanged);
    openCamera();
    QTRY_VERIFY(changed.count() > 0);
    QVERIFY(source->hasCameraZoom());

    // Brightness in ten steps over -64..64, shown as those steps.
    source->brightnessUp();
    source->brightnessUp();
    waitForControls();
    // One step is 128 / 10, cut to 12, so two steps up from 0 give 12 and 24.
    QCOMPARE(writes(Control::Brightness), (QList<int> { 12, 24 }));
    QCOMPARE(source->brightnessMin(), 0);
    QCOMPARE(source->brightnessMax(), 10);
    QCOMPARE(source->brightness(), 7); // (24 + 64) / 128 of ten steps
    // From 24, eight steps of 12 already pass the lower end; the remaining ones show that the
    // value stays at -64.
    for (int i = 0; i < 12; ++i)
        source->brightnessDown();
    waitForControls();
    QCOMPARE(FakeCamera::control(Control::Brightness), -64);

    // Zoom moves while held and stops when released.
    source->zoomInStart();
    // Zoom starts from 100, so reaching 140 takes several ticks and proves that it goes on moving
    // while held.
    QTRY_VERIFY(FakeCamera::control(Control::Zoom) >= 140);
    source->zoomInStop();
    waitForControls();
    const int held = FakeCamera::control(Control::Zoom);
    // Long enough for further ticks to show if the release hadn't stopped the movement.
    QTest::qWait(300);
    QVERIFY(FakeCamera::control(Control::Zoom) <= held + 13); // at most a tick already under way
    QTRY_VERIFY(source->opticalZoomPercent() > 0.09);
    // With a camera that zooms itself, the digital zoom must stay at 1.
    QCOMPARE(source->digitalZoomPercent(), 1.0);
    source->zoomReset();
    waitForControls();
    QCOMPARE(FakeCamera::control(Control::Zoom), 100);

    // Autofocus refocuses once: automatic, then locked again once it has settled.
    FakeCamera::clearTransfers();
    source->autoFocus();
    waitForControls();
    // Right after the command only the switch to automatic may be logged. The lock follows later,
    // so the next line polls up to five seconds for the complete pair.
    QCOMPARE(writes(Control::FocusAuto), QList<int> { 1 });
    QTRY_COMPARE_WITH_TIMEOUT(writes(Control::FocusAuto), (QList<int> { 1, 0 }), 5000);
}

// A camera that never answers a control request: every request waits for its timeout on the
// control worker, and the GUI thread's timer keeps its pace meanwhile.
void tst_Cameras::silentCameraLeavesWindowResponsive()
{
    FakeCamera::Model model = FakeCamera::webcam(Format::Mjpeg);
    model.answers = false;
    FakeCamera::setModel(model);
    FakeCamera::plug();
    makeSource();
    openCamera();
    // Pictures must arrive even though no control request has been answered.
    QTRY_VERIFY(sink.frames() > 0);

    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, this, [&] {
        // restart() returns the time since the previous tick, so longestGap holds the longest time
        // the event loop was kept from running the timer.
        longestGap = std::max(longestGap, sinceTick.restart());
        ++ticks;
        // What the panel and the on-screen display ask for, at every tick.
        source->brightness();
        source->opticalZoomPercent();
        // Every tenth tick adds a batch of commands, 15 batches over the 150 ticks, so requests
        // are issued again and again while earlier ones may still be waiting.
        if (ticks % 10 == 0) {
            source->brightnessUp();
            source->zoomInStart();
            source->zoomInStop();
            source->autoFocus();
            source->setPictureControl(PictureControl::FocusAuto, 0);
            source->cameras();
        }
    });
    // Started before the timer, because restart() on a QElapsedTimer that was never started has no
    // defined result.
    sinceTick.start();
    timer.start();
    // At 10 ms a tick this takes at least about a second and a half; the limit of ten seconds
    // leaves room for a slow machine.
    QTRY_VERIFY_WITH_TIMEOUT(ticks >= 150, 10000);
    timer.stop();
    // A request waited for on this thread would show up here as one long gap; 100 ms is ten times
    // the interval.
    QVERIFY2(longestGap < 100, qPrintable(QStringLiteral("longest gap %1 ms").arg(longestGap)));
    QCOMPARE(source->brightness(), 0);
    // Without at least one timed-out request, the short gaps would prove nothing, since the camera
    // might never have been asked.
    bool timedOut = false;
    for (const FakeCamera::Transfer& t : FakeCamera::transfers())
        timedOut = timedOut || t.result == -7; // LIBUSB_ERROR_TIMEOUT
    QVERIFY(timedOut);
}

// An application without a GUI is enough: filling rectangles in a QImage needs no window system,
// and the timers and polling macros need only an event loop.
QTEST_GUILESS_MAIN(tst_Cameras)
#include "tst_cameras.moc"
