/*
 * Runs the on-screen display against a paint engine that keeps a list of drawing calls, so the
 * tests compare names, places, colours and order instead of pixels. A test puts state into the
 * canvas, the camera registers or the display, triggers a symbol, swaps in images of known name
 * and size, moves the clock relative to one of the display's timers, and paints. The swap has to
 * follow the trigger, because triggers load images of their own. Two tests also let the canvas
 * itself paint the display, to check repainting and what ends up in the picture.
 */
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "sources/LiveSourceBase.h"
#include "tests/support/PaintCount.h"
#include "tests/support/TestClock.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QtTest>

#include <climits>
#include <cstdint>
#include <functional>

// One drawing call as the display made it: an image by its test name at its top-left corner, a
// text at its baseline start, or a rectangle.
struct Op
{
    // One of "image", "text", "fill" or "frame"; tests branch on it because the other fields mean
    // different things for each kind.
    QString kind;
    // The text itself for a text, the test name or the size for an image, and the kind once more
    // for a rectangle.
    QString name;
    // For a text only the top-left corner counts, since its size is left invalid.
    QRectF rect;
    // Invalid for images; the brush colour for a fill and the pen colour for a frame or text.
    QColor color;
    QFont font;

    // Whole coordinates print without decimals, so a piece named MASK at (30.0, 650.0) gives
    // "MASK@30,650".
    QString brief() const { return QStringLiteral("%1@%2,%3").arg(name).arg(rect.x()).arg(rect.y()); }
};

// Records every drawing call instead of rasterising it, so a test reads what was drawn, where,
// and in which order.
class RecordingEngine : public QPaintEngine
{
public:
    // Claiming all features keeps QPainter from emulating some of them with other calls, so the
    // calls arrive as the display made them.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }

    QList<Op> ops;

    // Returning false here would leave the painter inactive, and nothing would be recorded.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Nothing is kept here because the drawing functions read pen, brush and font from the painter
    // at the moment of each call.
    void updateState(const QPaintEngineState&) override { }
    Type type() const override { return User; }

    void drawImage(const QRectF& r, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
    {
        const QString name = image.text(QStringLiteral("name"));
        // An image without a test name is recorded by its size, so a plain 34 by 34 image at (10,
        // 10) reads "34x34@10,10".
        ops << Op { "image",
            name.isEmpty() ? QStringLiteral("%1x%2").arg(image.width()).arg(image.height()) : name, r,
            QColor(), QFont() };
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF& sr) override
    {
        // Pixmaps take the image route, so a test need not know which of the two the display
        // paints with.
        drawImage(r, pixmap.toImage(), sr, Qt::AutoColor);
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        ops << Op { "text", item.text(), QRectF(p, QSizeF()), painter()->pen().color(), painter()->font() };
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            // A rectangle with a brush counts as a fill even if it also has a pen, and then only
            // the brush colour is kept.
            const bool filled = painter()->brush().style() != Qt::NoBrush;
            ops << Op { filled ? "fill" : "frame", filled ? "fill" : "frame", rects[i],
                filled ? painter()->brush().color() : painter()->pen().color(), QFont() };
        }
    }
    // QPainter may deliver integer rectangles separately; they are converted one by one and
    // recorded by the overload above, with the same position and size.
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i) {
            const QRectF rect(rects[i]);
            drawRects(&rect, 1);
        }
    }
};

// Has the size the canvas gets in init() and a fixed 96 dpi, so text measured against it has the
// same width on any screen.
class RecordingDevice : public QPaintDevice
{
public:
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because QPaintDevice declares paintEngine() const, while painting has to append to
    // the engine's list.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return 1000;
        case PdmHeight:
            return 700;
        // The millimetres agree with pixels and dpi: 1000 / 96 x 25.4 is about 265, and 700 / 96 x
        // 25.4 is about 185.
        case PdmWidthMM:
            return 265;
        case PdmHeightMM:
            return 185;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // Qt wants this metric as a fixed-point integer, the ratio times its scale factor, so a
        // ratio of 1 is the factor itself.
        case PdmDevicePixelRatioScaled:
            return int(devicePixelRatioFScale());
        }
        return 0;
    }
};

// A camera answering reads from a model of its property registers.
class RegisterCamera : public LiveSourceBase
{
public:
    using LiveSourceBase::LiveSourceBase;

    // Register values by address; an address that was not filled in reads as 0.
    QHash<std::uint64_t, std::uint64_t> registers;

    bool running() const override { return true; }
    // A register is read in two steps: a set with selector 19 stores the address, and the next
    // ksPropGet() answers for it. Sets with other selectors are ignored.
    void ksPropSet(unsigned long selector, void* data, unsigned long) override
    {
        if (selector == 19)
            address = *static_cast<std::uint64_t*>(data);
    }
    // Answers every selector alike from the last stored address. It writes 64 bits whatever length
    // is passed, so the caller's buffer must be that large.
    void ksPropGet(unsigned long, void* data, unsigned long) override
    {
        *static_cast<std::uint64_t*>(data) = registers.value(address);
    }

private:
    std::uint64_t address = 0;
};

// Reduces a font to family, size and weight, so that a comparison ignores its other attributes and
// a failure prints readable text, such as "Arial 11 50".
static QString describe(const QFont& font)
{
    return QStringLiteral("%1 %2 %3").arg(font.family()).arg(font.pointSize()).arg(font.weight());
}

// The name travels in the image's text metadata, where RecordingEngine::drawImage() looks it up.
// The fill is there because a new QImage has uninitialised pixels.
static QImage piece(int width, int height, const char* name)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::gray);
    image.setText(QStringLiteral("name"), QString::fromLatin1(name));
    return image;
}

// Qt Test calls init() and cleanup() around each test function and around each row of its _data()
// function, so rows share no canvas or display.
class OSDProcessorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void symbols_data();
    void symbols();
    void zoomText_data();
    void zoomText();
    void rotateText();
    void layoutInPaintingOrder();
    void timedElements_data();
    void timedElements();
    void stillCanvasPaintsOnlyWhileASymbolIsUp();
    void brightnessScale_data();
    void brightnessScale();
    void brightnessScaleOfTheSkin();
    void cameraZoom_data();
    void cameraZoom();
    void faultyCameraReadings();
    void forgetsADestroyedCamera();
    void recordingClock_data();
    void recordingClock();
    void clipFrameBlinks();
    void paintedOnScreenOnly();

private:
    QList<Op> paint();
    QStringList briefs();
    void useBrightnessPieces();
    static void useBrightnessPieces(OSDProcessor* display);
    void fireWithSymbols(const std::function<void()>& trigger);
    bool shows(const QString& drawn);
    // Sets the present to `ms` milliseconds after `timer` was started.
    void at(const Stopwatch* timer, qint64 ms) { clock.setAfter(*timer, ms); }

    // The time the display's timers are measured with; tests move it through at() and need not
    // wait for a symbol to expire.
    TestClock clock;
    ImageCanvas* canvas = nullptr;
    OSDProcessor* osd = nullptr;
    // Shared by all tests and outlives each display, which is deleted in cleanup(). Only its
    // registers are reset between tests.
    RegisterCamera camera;
};

void OSDProcessorTest::init()
{
    canvas = new ImageCanvas;
    // The expected coordinates depend on this size: a 34 pixel symbol at y 650 ends 16 pixels
    // above the lower edge.
    canvas->resize(1000, 700);
    osd = new OSDProcessor(nullptr, canvas);
    camera.registers.clear();
}

void OSDProcessorTest::cleanup()
{
    // The display was given the canvas when it was made, so it goes first.
    delete osd;
    delete canvas;
}

// Each call uses a new device, so the list holds this one paint only. Painting is not free of
// effects: while a selection lasts it restarts the clock of the clip frame, so the number of calls
// can matter.
QList<Op> OSDProcessorTest::paint()
{
    RecordingDevice device;
    QPainter painter(&device);
    osd->postPaint(&painter);
    painter.end();
    return device.engine.ops;
}

QStringList OSDProcessorTest::briefs()
{
    QStringList result;
    for (const Op& op : paint())
        result << op.brief();
    return result;
}

void OSDProcessorTest::useBrightnessPieces()
{
    useBrightnessPieces(osd);
}

// The widths decide the layout of the scale: both ends, one long notch and 14 short ones take 43 +
// 43 + 12 + 14 x 13 = 280 pixels.
void OSDProcessorTest::useBrightnessPieces(OSDProcessor* display)
{
    display->brightnessMinImage = piece(43, 34, "MIN");
    display->brightnessMaxImage = piece(43, 34, "MAX");
    display->brightnessShortImage = piece(13, 34, "SHORT");
    display->brightnessLongImage = piece(12, 34, "LONG");
    display->brightnessBarImage = piece(3, 9, "BAR");
    display->brightnessCenterImage = piece(4, 14, "CENTER");
}

// Symbols of the stated sizes, whether or not the skin is built in.
void OSDProcessorTest::fireWithSymbols(const std::function<void()>& trigger)
{
    trigger();
    // These stay unnamed and unfilled, because timedElements() recognises them by size and place
    // alone. The effect, zoom and rotate symbols are recognised by their texts and keep their own
    // images.
    osd->maskIcon = osd->autoFocusIcon = osd->snapshotIcon = osd->mirrorIcon
        = QImage(34, 34, QImage::Format_ARGB32);
    useBrightnessPieces();
}

// Paints once and looks for one element. Texts match by content only, since their place depends on
// font metrics; everything else must match in name and position.
bool OSDProcessorTest::shows(const QString& drawn)
{
    for (const Op& op : paint())
        if ((op.kind == "text" ? op.name : op.brief()) == drawn)
            return true;
    return false;
}

void OSDProcessorTest::symbols_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("effect");
    QTest::addColumn<QString>("maskPath");
    QTest::addColumn<QString>("effectPath");
    QTest::addColumn<QString>("effectText");

    QTest::newRow("none, colour") << int(ImageCanvas::MASK_NONE) << int(ImageCanvas::EFFECT_COLOR)
                                  << QString() << ":/icons/OSD/OSD_COLOR_COLOR.png"
                                  << "Color";
    QTest::newRow("circle, black and white")
        << int(ImageCanvas::MASK_CIRCLE) << int(ImageCanvas::EFFECT_BW) << ":/icons/OSD/OSD_MASK_CIRCLE.png"
        << ":/icons/OSD/OSD_COLOR_BW.png"
        << "B & W";
    QTest::newRow("left, negative") << int(ImageCanvas::MASK_LEFT) << int(ImageCanvas::EFFECT_NEGATIVE)
                                    << ":/icons/OSD/OSD_MASK_LEFT.png"
                                    << ":/icons/OSD/OSD_COLOR_NEGATIVE.png"
                                    << "Negative";
    QTest::newRow("top, mosaic") << int(ImageCanvas::MASK_TOP) << int(ImageCanvas::EFFECT_MOSAIC)
                                 << ":/icons/OSD/OSD_MASK_TOP.png"
                                 << ":/icons/OSD/OSD_COLOR_MOSAIC.png"
                                 << "Mosaic";
}

void OSDProcessorTest::symbols()
{
    QFETCH(int, mask);
    QFETCH(int, effect);
    QFETCH(QString, maskPath);
    QFETCH(QString, effectPath);
    QFETCH(QString, effectText);

    // The modes go in first because osdMask() and osdEffect() choose image and text from the
    // canvas state when they are called.
    canvas->maskMode = ImageCanvas::MaskMode(mask);
    canvas->effectMode = ImageCanvas::EffectMode(effect);
    osd->osdMask();
    osd->osdEffect();
    // A row with an empty path expects a null image, as no mask has no symbol.
    QCOMPARE(osd->maskIcon.image(), maskPath.isEmpty() ? QImage() : QImage(maskPath));
    QCOMPARE(osd->effectIcon.image(), QImage(effectPath));
    QCOMPARE(osd->effectText, effectText);
}

void OSDProcessorTest::zoomText_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("text");

    // 0.5625 is 9 / 16. From 1 upwards the scale counts doublings: the text shows 2 to the power
    // of scale - 1, so 3 gives 4x and 6 gives 32x.
    QTest::newRow("best fit of an upright 16:9 picture") << 0.5625 << "Best fit";
    QTest::newRow("1") << 1.0 << "1x";
    QTest::newRow("2") << 2.0 << "2x";
    QTest::newRow("3") << 3.0 << "4x";
    QTest::newRow("6") << 6.0 << "32x";
}

void OSDProcessorTest::zoomText()
{
    QFETCH(double, scale);
    QFETCH(QString, text);

    canvas->scale = scale;
    osd->osdZoomIn();
    QCOMPARE(osd->zoomText, text);
    QCOMPARE(osd->zoomIcon.image(), QImage(":/icons/OSD/OSD_ZOOM_IN.png"));
    // Cleared so that the next comparison proves that osdZoomOut() sets the text too, and does not
    // pass on what osdZoomIn() left.
    osd->zoomText.clear();
    osd->osdZoomOut();
    QCOMPARE(osd->zoomText, text);
    QCOMPARE(osd->zoomIcon.image(), QImage(":/icons/OSD/OSD_ZOOM_OUT.png"));

    osd->osdOpticalZoomOn();
    QVERIFY(osd->zoomText.isEmpty());
}

void OSDProcessorTest::rotateText()
{
    // Rotation counts quarter turns, so 3 reads 270. An unrotated picture still gets a text, "0",
    // not an empty one.
    canvas->rotation = 3;
    osd->osdRotate();
    QCOMPARE(osd->rotateText, QStringLiteral("270"));
    canvas->rotation = 0;
    osd->osdRotate();
    QCOMPARE(osd->rotateText, QStringLiteral("0"));
}

// Brings up many symbols at once, so that one paint shows both their places and which is drawn
// over which.
void OSDProcessorTest::layoutInPaintingOrder()
{
    canvas->effectMode = ImageCanvas::EFFECT_BW;
    canvas->rotation = 1;
    canvas->scale = 2.0;
    canvas->frozen = true;
    osd->osdMask();
    osd->osdEffect();
    osd->osdZoomIn();
    osd->osdRotate();
    osd->osdAutoFocus();
    osd->osdFreeze();
    osd->osdRecord();
    osd->osdSnapshot();
    // The widths matter for centred and right-hand symbols: the 109 pixel clock starts at (1000 -
    // 109) / 2 = 445 in whole pixels, and the 68 pixel zoom symbol at 900 ends 32 pixels from the
    // right edge.
    osd->maskIcon = piece(34, 34, "MASK");
    osd->effectIcon = piece(109, 34, "EFFECT");
    osd->zoomIcon = piece(68, 34, "ZOOM");
    osd->rotateIcon = piece(68, 34, "ROTATE");
    osd->autoFocusIcon = piece(34, 34, "AUTOFOCUS");
    osd->freezeIcon = piece(34, 34, "FREEZE");
    osd->recordIcon = piece(109, 34, "TIME");
    osd->snapshotIcon = piece(34, 34, "SNAPSHOT");
    // 100 ms lies well inside the shortest display time, the 499 ms of the snapshot symbol.
    at(osd->maskTimer, 100);

    const QList<Op> ops = paint();
    QStringList names;
    for (const Op& op : ops)
        names << (op.kind == "text" ? op.name : op.brief());
    QCOMPARE(names,
        QStringList({ "MASK@30,650", "EFFECT@75,650", "B & W", "ZOOM@900,650", "2x", "ROTATE@900,600", "90",
            "AUTOFOCUS@855,650", "FREEZE@810,650", "TIME@445,600", "00:00:00", "SNAPSHOT@10,10" }));

    // Texts beside a symbol are centred right of its first 38 pixels, white, Arial 11.
    RecordingDevice device;
    // Measured against a recording device because the display's texts were laid out for one; the
    // screen's dpi could give other widths.
    const QFontMetrics small(QFont("Arial", 11), &device);
    const Op& effectText = ops[2];
    // Of the 109 pixels 71 remain for the text. One 41 pixels wide would start at 75 + 38 + 30 / 2
    // = 128. The y value is the baseline, not the top of the text.
    QCOMPARE(effectText.rect.topLeft(),
        QPointF(
            75 + 38 + (109 - 38 - small.horizontalAdvance("B & W")) / 2, 650 + (small.height() + 34) / 2));
    QCOMPARE(effectText.color, QColor(Qt::white));
    QCOMPARE(describe(effectText.font), QStringLiteral("Arial 11 50"));
    QCOMPARE(ops[6].rect.topLeft(),
        QPointF(900 + 38 + (68 - 38 - small.horizontalAdvance("90")) / 2, 600 + (small.height() + 34) / 2));

    // The freeze symbol follows the canvas state and not a clock, so it goes at the next paint
    // without any time passing.
    canvas->frozen = false;
    QVERIFY(!briefs().contains("FREEZE@810,650"));
}

void OSDProcessorTest::timedElements_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QString>("drawn");

    // The limit is the last millisecond at which the symbol is still up: with 999 it shows from 0
    // to 999 and is gone at 1000.
    QTest::newRow("mask") << "mask" << 999 << "34x34@30,650";
    QTest::newRow("effect") << "effect" << 999 << "Color";
    QTest::newRow("brightness") << "brightness" << 999 << "MIN@451,650";
    QTest::newRow("zoom") << "zoom" << 999 << "1x";
    QTest::newRow("rotate") << "rotate" << 999 << "0";
    QTest::newRow("autofocus") << "autofocus" << 999 << "34x34@855,650";
    QTest::newRow("mirror") << "mirror" << 999 << "34x34@855,600";
    QTest::newRow("snapshot") << "snapshot" << 499 << "34x34@10,10";
}

void OSDProcessorTest::timedElements()
{
    QFETCH(QString, trigger);
    QFETCH(int, limit);
    QFETCH(QString, drawn);

    OSDProcessor* target = osd;
    // Binds a trigger without parameters to the display, so that all triggers fit one table.
    // osdMirror() takes an argument and gets its own lambda.
    const auto call
        = [target](void (OSDProcessor::*trigger)()) { return [target, trigger] { (target->*trigger)(); }; };
    // Pairs each trigger with the timer that limits its symbol. It is built inside the test
    // because the timers belong to the display that init() has just made.
    const QHash<QString, QPair<std::function<void()>, Stopwatch*>> triggers {
        { "mask", { call(&OSDProcessor::osdMask), osd->maskTimer } },
        { "effect", { call(&OSDProcessor::osdEffect), osd->effectTimer } },
        { "brightness", { call(&OSDProcessor::osdBrightness), osd->brightnessTimer } },
        { "zoom", { call(&OSDProcessor::osdZoomIn), osd->zoomTimer } },
        { "rotate", { call(&OSDProcessor::osdRotate), osd->rotateTimer } },
        { "autofocus", { call(&OSDProcessor::osdAutoFocus), osd->autoFocusTimer } },
        { "mirror", { [target] { target->osdMirror(false); }, osd->mirrorTimer } },
        { "snapshot", { call(&OSDProcessor::osdSnapshot), osd->snapshotFlashTimer } },
    };
    const auto fire = triggers[trigger].first;
    const Stopwatch* timer = triggers[trigger].second;
    // A new display draws nothing, so whatever appears later comes from the trigger.
    QVERIFY(briefs().isEmpty());
    QVERIFY(!osd->showsTimedSymbols());
    fireWithSymbols(fire);
    at(timer, 0);
    QVERIFY(shows(drawn));
    at(timer, limit);
    QVERIFY(shows(drawn));
    // The canvas repaints for as long as the symbol is up.
    QVERIFY(osd->showsTimedSymbols());
    at(timer, limit + 1);
    QVERIFY(!shows(drawn));
    QVERIFY(!osd->showsTimedSymbols());

    // A second trigger restarts the time.
    fireWithSymbols(fire);
    at(timer, limit);
    QVERIFY(shows(drawn));
}

// Over a still picture nothing but the symbols' clocks paints the canvas: it paints while a
// symbol is up, once more to take it away, and then not at all.
void OSDProcessorTest::stillCanvasPaintsOnlyWhileASymbolIsUp()
{
    PaintCount counter;
    // True if 200 ms of real time, with events being handled, pass without a paint. QTRY_VERIFY
    // repeats it until it holds or times out.
    const auto settled = [&counter] {
        const int before = counter.paints;
        QTest::qWait(200);
        return counter.paints == before;
    };
    QImage still(64, 48, QImage::Format_RGB888);
    still.fill(Qt::darkCyan);
    canvas->imageCaptured(still);
    // The canvas paints the display only through this pointer; most other tests call postPaint()
    // directly and leave it unset.
    canvas->osd = osd;
    canvas->installEventFilter(&counter);
    canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(canvas));
    // Showing the window causes paints of its own, which must be over before the count means
    // anything.
    QTRY_VERIFY(settled());

    osd->osdZoomIn();
    const int shown = counter.paints;
    // More than three paints are asked for, because a single update after the trigger would not
    // show that repainting goes on.
    QTRY_VERIFY(counter.paints > shown + 3);
    at(osd->zoomTimer, 1000);
    QTRY_VERIFY(settled());
    // cleanup() deletes the display before the canvas, which is still visible here, so the canvas
    // has to let go of it first.
    canvas->osd = nullptr;
}

void OSDProcessorTest::brightnessScale_data()
{
    QTest::addColumn<bool>("withCamera");
    QTest::addColumn<int>("level");
    QTest::addColumn<QStringList>("drawn");

    // 43 + 43 + 12 + 14 x 13 = 280 pixels, centred in 1000: from 360 to 640.
    const QStringList left { "MIN@360,650", "SHORT@403,650", "SHORT@416,650", "SHORT@429,650",
        "SHORT@442,650", "SHORT@455,650", "SHORT@468,650", "SHORT@481,650", "LONG@494,650" };
    const QStringList right { "SHORT@506,650", "SHORT@519,650", "SHORT@532,650", "SHORT@545,650",
        "SHORT@558,650", "SHORT@571,650", "SHORT@584,650", "MAX@597,650" };
    // The marker is drawn right after its own notch. Index 4 follows MIN and three notches, and
    // the third notch at 429 puts the 3 pixel bar at 429 + (13 - 3) / 2 = 434.
    QStringList atThree = left + right;
    atThree.insert(4, "BAR@434,663");
    // Level 8 is the middle of 1 to 15, so the centre marker sits on the long notch: 494 + (12 -
    // 4) / 2 = 498 across and 650 + (34 - 14) / 2 = 660 down.
    QTest::newRow("range 1-15 at 8: centre marker")
        << true << 8 << left + QStringList { "CENTER@498,660" } + right;
    QTest::newRow("range 1-15 at 3: bar marker") << true << 3 << atThree;
    // Only the two ends and the long notch remain, 43 + 12 + 43 = 98 pixels, which start at (1000
    // - 98) / 2 = 451.
    QTest::newRow("no camera: one long notch")
        << false << 0 << QStringList { "MIN@451,650", "LONG@494,650", "CENTER@498,660", "MAX@506,650" };
}

void OSDProcessorTest::brightnessScale()
{
    QFETCH(bool, withCamera);
    QFETCH(int, level);
    QFETCH(QStringList, drawn);

    // The range registers read 0, which the camera protocol turns into 1 to 15.
    camera.registers[0x7000001D] = level;
    osd->setCamera(withCamera ? &camera : nullptr);
    osd->osdBrightness();
    useBrightnessPieces();
    QCOMPARE(briefs(), drawn);
}

// Leaves the display's own images in place and checks that their sizes lead to the layout the
// other brightness tests assume. It therefore needs the skin to be built in.
void OSDProcessorTest::brightnessScaleOfTheSkin()
{
    camera.registers[0x7000001D] = 8;
    osd->setCamera(&camera);
    osd->osdBrightness();
    const QList<Op> ops = paint();
    // The lower end, 15 notches, the marker and the upper end. With MIN at index 0, the eighth and
    // long notch is at 8 and its marker at 9.
    QCOMPARE(ops.size(), 1 + 15 + 1 + 1);
    // 280 pixels wide, centred: from 360 to 640.
    QCOMPARE(ops.first().brief(), QStringLiteral("43x34@360,650"));
    QCOMPARE(ops.last().brief(), QStringLiteral("43x34@597,650"));
    QCOMPARE(ops[8].brief(), QStringLiteral("12x34@494,650"));
    QCOMPARE(ops[9].brief(), QStringLiteral("4x14@498,660"));
}

void OSDProcessorTest::cameraZoom_data()
{
    QTest::addColumn<bool>("withCamera");
    QTest::addColumn<quint64>("optical");
    QTest::addColumn<quint64>("digital");
    QTest::addColumn<QStringList>("drawn");

    // Lens and digital zoom are shown independently: a lens value of 0 drops symbol and bar, and a
    // digital value of 500 drops the figure. 1500 is three times that and reads 3.0.
    QTest::newRow("half way, x3") << true << quint64(50) << quint64(1500)
                                  << QStringList { "ZOOM@750,650", "fill@816,660", "x  3.0@890,644" };
    QTest::newRow("lens at rest") << true << quint64(0) << quint64(1500) << QStringList { "x  3.0@890,644" };
    QTest::newRow("no digital zoom") << true << quint64(100) << quint64(500)
                                     << QStringList { "ZOOM@750,650", "fill@816,660" };
    QTest::newRow("no camera") << false << quint64(50) << quint64(1500) << QStringList();
}

void OSDProcessorTest::cameraZoom()
{
    QFETCH(bool, withCamera);
    QFETCH(quint64, optical);
    QFETCH(quint64, digital);
    QFETCH(QStringList, drawn);

    camera.registers[0x70000024] = optical;
    camera.registers[0x7000001C] = 2000;
    camera.registers[0x7000001E] = digital;
    osd->setCamera(withCamera ? &camera : nullptr);
    osd->osdZoomIn();
    // Stopping the timer takes the timed zoom symbol away, so everything drawn later is due to
    // osdOpticalZoomOn(). That call keeps the icon, which is why the piece can be set before it.
    osd->zoomTimer->invalidate();
    osd->zoomIcon = piece(68, 34, "ZOOM");
    QVERIFY(briefs().isEmpty());

    osd->osdOpticalZoomOn();
    const QList<Op> ops = paint();
    QStringList names;
    for (const Op& op : ops) {
        names << op.brief();
        if (op.kind == "fill") {
            // The bar is 129 pixels wide at 100 percent and is cut to whole pixels: 50 percent
            // gives 64.5, drawn as 64.
            QCOMPARE(op.rect.size(), QSizeF(int(129 * (optical / 100.0)), 18));
            QCOMPARE(op.color.rgba(), 0xff0080ffu);
        }
        if (op.kind == "text") {
            QCOMPARE(op.color, QColor(Qt::white));
            QCOMPARE(op.font.pointSize(), 24);
        }
    }
    QCOMPARE(names, drawn);

    // The camera zoom has no display time of its own here; it goes as soon as it is switched off.
    osd->osdOpticalZoomOff();
    QVERIFY(briefs().isEmpty());
}

void OSDProcessorTest::faultyCameraReadings()
{
    camera.registers[0x7000001D] = 5;
    // As signed 32-bit numbers the two limits are -2147483647 and 2147483647, which makes
    // 4294967295 possible levels.
    camera.registers[0x70000022] = 0x80000001;
    camera.registers[0x70000023] = 0x7fffffff;
    // All bits set, far beyond the 0 to 100 that the bar is scaled for.
    camera.registers[0x70000024] = ~0ull;
    camera.registers[0x7000001C] = 1000;
    camera.registers[0x7000001E] = 1000;
    osd->setCamera(&camera);
    osd->osdBrightness();
    useBrightnessPieces();
    osd->osdOpticalZoomOn();

    // A range of four billion steps is drawn as no more notches than the canvas has pixels, and
    // the camera zoom bar never runs past the canvas.
    const QList<Op> ops = paint();
    int notches = 0;
    for (const Op& op : ops)
        notches += op.name == "SHORT" || op.name == "LONG";
    QVERIFY(notches <= 1001);
    QCOMPARE(ops.first().name, QStringLiteral("MIN"));
    // The brightness scale is painted before the camera zoom, and these readings give no zoom
    // figure, so the bar is the last call.
    QCOMPARE(ops.last().kind, QStringLiteral("fill"));
    QVERIFY(ops.last().rect.width() <= 1000);
}

void OSDProcessorTest::forgetsADestroyedCamera()
{
    // The window can let go of its camera before the displays: a display must not read it then.
    auto* gone = new RegisterCamera;
    // Level 8 would bring up the full scale of 15 notches if the camera were still read; the
    // result must be the short scale drawn without a camera.
    gone->registers[0x7000001D] = 8;
    osd->setCamera(gone);
    delete gone;
    // The display has to notice the deletion by itself, as nobody calls setCamera(nullptr).
    QCOMPARE(osd->camera(), nullptr);
    osd->osdBrightness();
    useBrightnessPieces();
    QCOMPARE(briefs(), QStringList({ "MIN@451,650", "LONG@494,650", "CENTER@498,660", "MAX@506,650" }));
}

void OSDProcessorTest::recordingClock_data()
{
    QTest::addColumn<qint64>("elapsed");
    QTest::addColumn<QString>("text");

    // Seconds are cut off, not rounded, so 999 ms still read 0. The other rows are 307 s, 3725 s
    // and 360000 s; hours neither wrap at 24 nor stop at two digits.
    QTest::newRow("just started") << qint64(999) << "00:00:00";
    QTest::newRow("5 min 7 s") << qint64(307000) << "00:05:07";
    QTest::newRow("1 h 2 min 5 s") << qint64(3725000) << "01:02:05";
    QTest::newRow("100 h") << qint64(360000000) << "100:00:00";
}

void OSDProcessorTest::recordingClock()
{
    QFETCH(qint64, elapsed);
    QFETCH(QString, text);

    osd->osdRecord();
    osd->recordIcon = piece(109, 34, "TIME");
    // Unlike the timed symbols, the clock has no limit and stays up until stopOsdRecord().
    at(osd->recordTimer, elapsed);
    const QList<Op> ops = paint();
    QCOMPARE(ops.size(), 2);
    QCOMPARE(ops[0].brief(), QStringLiteral("TIME@445,600"));
    QCOMPARE(ops[1].name, text);
    QCOMPARE(ops[1].color, QColor(Qt::red));
    QFont font("Arial", 15);
    font.setWeight(75);
    QCOMPARE(describe(ops[1].font), QStringLiteral("Arial 15 75"));
    RecordingDevice device;
    const QFontMetrics metrics(font, &device);
    // The time is centred over the full 109 pixels, not right of a symbol, and its baseline is 3
    // pixels higher than plain vertical centring would give.
    QCOMPARE(ops[1].rect.topLeft(),
        QPointF(445 + (109 - metrics.horizontalAdvance(text)) / 2, 600 - 3 + (metrics.height() + 34) / 2));

    osd->stopOsdRecord();
    QVERIFY(briefs().isEmpty());
}

void OSDProcessorTest::clipFrameBlinks()
{
    // The view covers the canvas exactly, so the selection's coordinates are also those of the
    // drawn frame.
    canvas->shownView = QRect(0, 0, 1000, 700);
    canvas->clipRect = QRect(100, 120, 200, 80);
    const QList<Op> dragging = paint();
    QCOMPARE(dragging.size(), 1);
    QCOMPARE(dragging[0].kind, QStringLiteral("frame"));
    QCOMPARE(dragging[0].rect, QRectF(100, 120, 200, 80));
    QCOMPARE(dragging[0].color, QColor(Qt::black));

    // While the selection lasts the clock restarts at each paint and the frame stays on.
    QCOMPARE(paint().size(), 1);

    // An empty rectangle ends the selection. The display must remember the last one, since the
    // blinking frame is still expected at the old place.
    canvas->clipRect = QRect();
    QString schedule;
    // Takes 21 samples 50 ms apart, so each blink shows as two samples on and two off. The last
    // frame is seen at 850 ms.
    for (int ms = 0; ms <= 1000; ms += 50) {
        at(osd->clipTimer, ms);
        const QList<Op> ops = paint();
        schedule += ops.isEmpty() ? '.' : '#';
        if (!ops.isEmpty())
            QCOMPARE(ops[0].rect, QRectF(100, 120, 200, 80));
    }
    // Five blinks at 0, 200, 400, 600 and 800 ms, then nothing.
    QCOMPARE(schedule, QStringLiteral("##..##..##..##..##..."));
}

void OSDProcessorTest::paintedOnScreenOnly()
{
    canvas->osd = osd;
    // As large as the canvas, so picture and canvas pixels correspond one to one.
    QImage frame(1000, 700, QImage::Format_RGB888);
    frame.fill(Qt::blue);
    canvas->imageCaptured(frame);
    osd->osdSnapshot();
    QImage red(34, 34, QImage::Format_RGB32);
    red.fill(Qt::red);
    osd->snapshotIcon = red;
    // Keeps the symbol within its display time however long the test takes to reach the grab.
    at(osd->snapshotFlashTimer, 0);

    // grab() renders the widget without showing it. The symbol covers 10 to 43 both ways, so (27,
    // 27) lies inside it and (500, 350) shows the bare picture.
    const QImage screen = canvas->grab().toImage();
    QCOMPARE(screen.pixelColor(27, 27), QColor(Qt::red));
    QCOMPARE(screen.pixelColor(500, 350), QColor(Qt::blue));
    // The same pixel is still blue in the picture that the canvas hands out, so symbols do not get
    // into it.
    QCOMPARE(canvas->currentImage().pixelColor(27, 27), QColor(Qt::blue));
}

// Supplies main() with the application object that widgets and fonts need.
QTEST_MAIN(OSDProcessorTest)
#include "tst_osdprocessor.moc"
