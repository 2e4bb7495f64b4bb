#pragma once

#include "canvas/SkinImage.h"
#include "media/Stopwatch.h"
#include "sources/LiveSourceBase.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class ImageCanvas;
class QPainter;

// The status symbols painted over one canvas. Triggers load a symbol and restart its clock;
// postPaint decides from the clocks what is still visible. Runs on the GUI thread, except
// osdSnapshot, which the canvas calls from the producer's thread under its lock.
class OSDProcessor : public QObject
{
    Q_OBJECT

public:
    OSDProcessor(QObject* parent, ImageCanvas* canvas);
    ~OSDProcessor() override;

    void osdMask();
    void osdEffect();
    void osdBrightness();
    // The two zoom triggers take the canvas lock to read its scale: a frame of a new size re-fits
    // the view from the producer's thread.
    void osdZoomIn();
    void osdZoomOut();
    void osdOpticalZoomOn();
    void osdOpticalZoomOff();
    void osdRotate();
    // The reflection just turned on or off: left-right, or upside down when `vertical`.
    void osdMirror(bool vertical);
    void osdAutoFocus();
    void osdFreeze();
    void osdRecord();
    void stopOsdRecord();
    void osdSnapshot();

    // Called by the canvas's paintEvent with the canvas lock held.
    void postPaint(QPainter* painter);
    // A symbol is on its clock: the canvas must repaint until it is gone.
    bool showsTimedSymbols() const;
    void paintImageText(QPainter* painter, int x, int y, SkinImage image, QString text);

    SkinImage maskIcon;
    SkinImage effectIcon;
    SkinImage zoomIcon;
    SkinImage rotateIcon;
    SkinImage mirrorIcon;
    SkinImage autoFocusIcon;
    SkinImage freezeIcon;
    QString effectText;
    QString zoomText;
    QString rotateText;
    SkinImage brightnessMinImage;
    SkinImage brightnessMaxImage;
    SkinImage brightnessShortImage;
    SkinImage brightnessLongImage;
    SkinImage brightnessBarImage;
    SkinImage brightnessCenterImage;
    SkinImage recordIcon;
    SkinImage snapshotIcon;
    bool opticalZoomShown = false;
    ImageCanvas* canvas;
    Stopwatch* maskTimer;
    Stopwatch* effectTimer;
    Stopwatch* brightnessTimer;
    Stopwatch* zoomTimer;
    Stopwatch* rotateTimer;
    Stopwatch* mirrorTimer;
    Stopwatch* clipTimer;
    Stopwatch* autoFocusTimer;
    Stopwatch* recordTimer;
    Stopwatch* snapshotFlashTimer;
    QRectF clipFrame;

    // The camera the brightness scale and the camera zoom display read; none, or one since
    // destroyed, reads as zeros.
    void setCamera(LiveSourceBase* source) { liveCamera = source; }
    LiveSourceBase* camera() const { return liveCamera; }

private:
    void shown();
    bool within(const Stopwatch* timer, qint64 milliseconds) const;
    QString currentZoomText();
    void paintBrightnessScale(QPainter* painter, int w, int h);
    void paintCameraZoom(QPainter* painter, int w, int h);
    void paintRecordingClock(QPainter* painter, int w, int h);
    void paintClipFrame(QPainter* painter);

    QPointer<LiveSourceBase> liveCamera;
};
