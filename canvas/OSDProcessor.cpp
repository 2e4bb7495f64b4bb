/*
 * Keeps the state of the status symbols and paints them over the canvas. A trigger captures the
 * image and text from the canvas's current mode, starts a stopwatch and asks for a repaint;
 * postPaint later draws whatever the stopwatches, the optical zoom flag and the canvas's own state
 * still call for. showsTimedSymbols applies the same time limits, so that the canvas can tell how
 * long to go on repainting. Camera readings are not captured by the triggers but fetched from the
 * live source during each paint.
 */
#include "canvas/OSDProcessor.h"

#include "canvas/EffectTable.h"
#include "canvas/ImageCanvas.h"
#include "sources/LiveSourceBase.h"

#include <QFont>
#include <QFontMetrics>
#include <QMutexLocker>
#include <QPainter>

namespace {

// An empty name stands for a mode without a symbol.
SkinImage osdImage(const QString& name)
{
    return name.isEmpty() ? SkinImage() : SkinImage(QStringLiteral(":/icons/OSD/%1.png").arg(name));
}

} // namespace

// The stopwatches have no QObject parent, so each one created here needs its delete in the
// destructor. The canvas is only borrowed.
OSDProcessor::OSDProcessor(QObject* parent, ImageCanvas* canvas)
    : QObject(parent)
    , canvas(canvas)
    , maskTimer(new Stopwatch)
    , effectTimer(new Stopwatch)
    , brightnessTimer(new Stopwatch)
    , zoomTimer(new Stopwatch)
    , rotateTimer(new Stopwatch)
    , mirrorTimer(new Stopwatch)
    , clipTimer(new Stopwatch)
    , autoFocusTimer(new Stopwatch)
    , recordTimer(new Stopwatch)
    , snapshotFlashTimer(new Stopwatch)
{
}

OSDProcessor::~OSDProcessor()
{
    delete maskTimer;
    delete effectTimer;
    delete brightnessTimer;
    delete zoomTimer;
    delete rotateTimer;
    delete mirrorTimer;
    delete clipTimer;
    delete autoFocusTimer;
    delete recordTimer;
    delete snapshotFlashTimer;
}

void OSDProcessor::osdMask()
{
    maskTimer->start();
    // The mode is read now, not at paint time, so the canvas must already hold the new mode when
    // this is called.
    maskIcon = osdImage(EffectTable::maskIcon(canvas->maskMode, EffectTable::Display));
    shown();
}

void OSDProcessor::osdEffect()
{
    effectTimer->start();
    effectIcon = osdImage(EffectTable::effectIcon(canvas->effectMode, EffectTable::Display));
    effectText = EffectTable::effectName(canvas->effectMode);
    shown();
}

void OSDProcessor::osdBrightness()
{
    brightnessTimer->start();
    brightnessMinImage = osdImage(QStringLiteral("OSD_BRIGHTNESS_BK_MIN"));
    brightnessMaxImage = osdImage(QStringLiteral("OSD_BRIGHTNESS_BK_MAX"));
    brightnessShortImage = osdImage(QStringLiteral("OSD_BRIGHTNESS_BK_SHORT"));
    brightnessLongImage = osdImage(QStringLiteral("OSD_BRIGHTNESS_BK_LONG"));
    brightnessBarImage = osdImage(QStringLiteral("OSD_BRIGHTNESS_BAR"));
    brightnessCenterImage = osdImage(QStringLiteral("OSD_BRIGHTNESS_BAR_CENTER"));
    shown();
}

void OSDProcessor::osdZoomIn()
{
    zoomTimer->start();
    zoomIcon = osdImage(QStringLiteral("OSD_ZOOM_IN"));
    zoomText = currentZoomText();
    shown();
}

void OSDProcessor::osdZoomOut()
{
    zoomTimer->start();
    zoomIcon = osdImage(QStringLiteral("OSD_ZOOM_OUT"));
    zoomText = currentZoomText();
    shown();
}

void OSDProcessor::osdOpticalZoomOn()
{
    // Clearing the text leaves a zoom symbol that is still on its clock without a stale
    // magnification beside it. The camera display itself has no clock and stays until
    // osdOpticalZoomOff.
    zoomText.clear();
    opticalZoomShown = true;
    shown();
}

void OSDProcessor::osdOpticalZoomOff()
{
    opticalZoomShown = false;
    shown();
}

void OSDProcessor::osdRotate()
{
    rotateTimer->start();
    rotateIcon = osdImage(QStringLiteral("OSD_ROTATE"));
    // The rotation counts quarter turns: 3 gives "270".
    rotateText = QStringLiteral("%1").arg(canvas->rotation * 90);
    shown();
}

void OSDProcessor::osdMirror(bool vertical)
{
    mirrorTimer->start();
    mirrorIcon = osdImage(vertical ? QStringLiteral("OSD_FLIP") : QStringLiteral("OSD_MIRROR"));
    shown();
}

void OSDProcessor::osdAutoFocus()
{
    autoFocusTimer->start();
    autoFocusIcon = osdImage(QStringLiteral("OSD_AUTOFOCUS"));
    shown();
}

void OSDProcessor::osdFreeze()
{
    // No stopwatch is involved; postPaint draws this image for as long as the canvas is frozen.
    freezeIcon = osdImage(QStringLiteral("OSD_FREEZE"));
    shown();
}

void OSDProcessor::osdRecord()
{
    // This stopwatch is both the on/off state of the recording display and the time it shows, so
    // starting it again sets the clock back to zero.
    recordTimer->start();
    recordIcon = osdImage(QStringLiteral("OSD_TIME"));
    shown();
}

void OSDProcessor::stopOsdRecord()
{
    recordTimer->invalidate();
    shown();
}

void OSDProcessor::osdSnapshot()
{
    // shown() is left out because this runs on the producer's thread, while widget updates belong
    // to the GUI thread.
    snapshotFlashTimer->start();
    snapshotIcon = osdImage(QStringLiteral("OSD_SNAPSHOT"));
}

void OSDProcessor::postPaint(QPainter* painter)
{
    const int w = canvas->width();
    const int h = canvas->height();
    // The helpers below change pen, brush and font; the save and restore keep those changes from
    // the caller's later painting.
    painter->save();
    if (within(maskTimer, 999))
        painter->drawImage(30, h - 50, maskIcon);
    if (within(effectTimer, 999))
        paintImageText(painter, 75, h - 50, effectIcon, effectText);
    if (within(brightnessTimer, 999))
        paintBrightnessScale(painter, w, h);
    if (within(zoomTimer, 999))
        paintImageText(painter, w - 100, h - 50, zoomIcon, zoomText);
    if (opticalZoomShown)
        paintCameraZoom(painter, w, h);
    if (within(rotateTimer, 999))
        paintImageText(painter, w - 100, h - 100, rotateIcon, rotateText);
    if (within(mirrorTimer, 999))
        painter->drawImage(w - 145, h - 100, mirrorIcon);
    if (within(autoFocusTimer, 999))
        painter->drawImage(w - 145, h - 50, autoFocusIcon);
    if (canvas->frozen)
        painter->drawImage(w - 190, h - 50, freezeIcon);
    if (recordTimer->isValid())
        paintRecordingClock(painter, w, h);
    if (within(snapshotFlashTimer, 499))
        painter->drawImage(10, 10, snapshotIcon);
    // Called on every paint, even with no frame visible, because it also picks up the selection
    // and restarts its clock.
    paintClipFrame(painter);
    painter->restore();
}

void OSDProcessor::paintImageText(QPainter* painter, int x, int y, SkinImage image, QString text)
{
    painter->drawImage(x, y, image);
    painter->setPen(Qt::white);
    painter->setFont(QFont(QStringLiteral("Arial"), 11));
    const QFontMetrics metrics = painter->fontMetrics();
    // An image 98 pixels wide with a text of 20 starts the text at x + 38 + 20. A text wider than
    // the space makes the offset negative and runs back over the symbol.
    const int textWidth = metrics.horizontalAdvance(text);
    // The first 38 pixels of the image hold the symbol; the text is centred in the rest.
    painter->drawText(
        x + 38 + (image.width() - 38 - textWidth) / 2, y + (metrics.height() + image.height()) / 2, text);
}

bool OSDProcessor::showsTimedSymbols() const
{
    // These limits must match those in postPaint and paintClipFrame: if a symbol were drawn for
    // longer than is reported here, repainting could stop with it still on screen. The freeze
    // symbol is absent because it does not change with time.
    for (const Stopwatch* timer :
        { maskTimer, effectTimer, brightnessTimer, zoomTimer, rotateTimer, mirrorTimer, autoFocusTimer })
        if (within(timer, 999))
            return true;
    // The recording clock counts the seconds; the camera zoom follows the lens.
    return within(snapshotFlashTimer, 499) || within(clipTimer, 899) || recordTimer->isValid()
        || opticalZoomShown;
}

// A still picture gets no frame that would paint the change: the canvas's own paints take over
// from here while a symbol is on its clock.
void OSDProcessor::shown()
{
    canvas->update();
}

bool OSDProcessor::within(const Stopwatch* timer, qint64 milliseconds) const
{
    // A stopwatch that is not valid hides its symbol whatever the limit. The limit itself still
    // counts as visible.
    return timer->isValid() && timer->elapsed() <= milliseconds;
}

QString OSDProcessor::currentZoomText()
{
    // postPaint runs with this mutex already held, so the text is made in the triggers and stored,
    // not computed while painting.
    QMutexLocker locker(&canvas->mutex);
    const int level = static_cast<int>(canvas->scale);
    if (level < 1)
        return tr("Best fit");
    // Each level doubles the magnification: level 1 gives 1x, level 4 gives 8x. The shift stops at
    // 62 because 63 would reach the sign bit of qint64.
    return QStringLiteral("%1x").arg(qint64(1) << qMin(level - 1, 62));
}

void OSDProcessor::paintBrightnessScale(QPainter* painter, int w, int h)
{
    // Without a camera all three readings are 0, which leaves a scale of one long notch with the
    // level marker on it.
    LiveSourceBase* source = camera();
    const int level = source ? source->brightness() : 0;
    const int hi = source ? source->brightnessMax() : 0;
    const int lo = source ? source->brightnessMin() : 0;

    // A range wider than the canvas can only come from a faulty reading; bounding the notch count
    // keeps such a reading from stalling the GUI thread in this loop.
    const qint64 steps = qBound<qint64>(-w, qint64(hi) - lo, w);
    // A range of lo to hi has steps + 1 notches, one of them long: 0 to 10 makes ten short and one
    // long at 5. If hi is below lo, no notch is drawn and the two end images remain.
    const qint64 total = brightnessMinImage.width() + brightnessMaxImage.width() + brightnessLongImage.width()
        + steps * brightnessShortImage.width();
    int x = static_cast<int>((w - total) / 2);
    const int y = h - 50;

    painter->drawImage(x, y, brightnessMinImage);
    x += brightnessMinImage.width();
    if (steps >= 0) {
        // Summed in 64 bits so that large limits cannot overflow; the division truncates, so 0 to
        // 255 puts the long notch at 127.
        const qint64 centre = (qint64(lo) + hi) / 2;
        for (qint64 i = lo; i <= lo + steps; ++i) {
            if (i == centre) {
                painter->drawImage(x, y, brightnessLongImage);
                // The marker is placed relative to the current notch, so it must be drawn before x
                // advances. A level outside the range matches no notch and gets no marker.
                if (level == i)
                    painter->drawImage(x + 4, h - 40, brightnessCenterImage);
                x += brightnessLongImage.width();
            } else {
                painter->drawImage(x, y, brightnessShortImage);
                if (level == i)
                    painter->drawImage(x + 5, h - 37, brightnessBarImage);
                x += brightnessShortImage.width();
            }
        }
    }
    painter->drawImage(x, y, brightnessMaxImage);
}

void OSDProcessor::paintCameraZoom(QPainter* painter, int w, int h)
{
    LiveSourceBase* source = camera();
    const double optical = source ? source->opticalZoomPercent() : 0.0;
    const double digital = source ? source->digitalZoomPercent() : 0.0;

    // The reading scales a bar of 129 pixels: 0.5 fills 64 after truncation, 1.0 all 129. At zero
    // both the icon and the bar are left out.
    if (!qFuzzyIsNull(optical)) {
        painter->drawImage(w - 250, h - 50, zoomIcon);
        // Bounded so that a faulty reading cannot overflow the conversion.
        const int barWidth = static_cast<int>(qBound(0.0, 129 * optical, double(qMax(w, 0))));
        painter->fillRect(QRect(w - 184, h - 40, barWidth, 18), QColor::fromRgba(0xff0080ff));
    }
    // A digital magnification of 0 means nothing was read: no camera, or a failed transfer.
    if (!qFuzzyIsNull(digital) && !qFuzzyCompare(digital, 1.0)) {
        painter->setPen(Qt::white);
        QFont font;
        font.setPointSize(24);
        painter->setFont(font);
        // One decimal, padded to five characters: 2.5 is drawn as "x  2.5".
        painter->drawText(w - 110, h - 56, QStringLiteral("x%1").arg(digital, 5, 'f', 1, QLatin1Char(' ')));
    }
}

void OSDProcessor::paintRecordingClock(QPainter* painter, int w, int h)
{
    const int ix = (w - recordIcon.width()) / 2;
    const int iy = h - 100;
    painter->drawImage(ix, iy, recordIcon);
    painter->setPen(Qt::red);
    QFont font(QStringLiteral("Arial"), 15);
    font.setWeight(QFont::Bold);
    painter->setFont(font);

    // Whole seconds split into hours, minutes and rest: 3725 gives 1, 2 and 5, shown as 01:02:05.
    // Hours do not wrap at 24.
    const qint64 seconds = recordTimer->elapsed() / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds % 3600 / 60;
    const qint64 rest = seconds % 60;
    QString text;
    if (hours < 10)
        text += QLatin1Char('0');
    text += QStringLiteral("%1:").arg(hours);
    if (minutes < 10)
        text += QLatin1Char('0');
    text += QStringLiteral("%1:").arg(minutes);
    if (rest < 10)
        text += QLatin1Char('0');
    text += QStringLiteral("%1").arg(rest);

    // Read only after the bold font is set, since the centring depends on the width of the text in
    // that font.
    const QFontMetrics metrics = painter->fontMetrics();
    painter->drawText(ix + (recordIcon.width() - metrics.horizontalAdvance(text)) / 2,
        iy - 3 + (metrics.height() + recordIcon.height()) / 2, text);
}

void OSDProcessor::paintClipFrame(QPainter* painter)
{
    // While a selection is being dragged the clock restarts at every paint, so the frame stays on;
    // once it is cleared the frame blinks in 100 ms steps until its time is up.
    if (canvas->clipRect.isValid()) {
        // Kept as a copy because the blinking goes on after the canvas's selection is gone.
        clipFrame = canvas->clippingRect();
        clipTimer->start();
    }
    // Even steps are visible: 0 to 99 ms on, 100 to 199 off, and so on, with 800 to 899 the last
    // visible step.
    if (within(clipTimer, 899) && clipTimer->elapsed() / 100 % 2 == 0) {
        painter->setPen(QPen(Qt::black));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(clipFrame);
    }
}
