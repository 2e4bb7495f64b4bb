#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QRectF>
#include <QString>

class ImageCanvas;
class MainWindow;
class QPainter;

// The status symbols painted over one canvas. Triggers load a symbol and restart its clock;
// postPaint decides from the clocks what is still visible. Runs on the GUI thread, except
// osdSnapshot, which the canvas calls from the producer's thread under its lock.
class OSDProcessor : public QObject
{
    Q_OBJECT

public:
    OSDProcessor(MainWindow* parent, ImageCanvas* canvas);
    ~OSDProcessor() override;

    void osdMask();
    void osdEffect();
    void osdBrightness();
    void osdZoomIn();
    void osdZoomOut();
    void osdOpticalZoomOn();
    void osdOpticalZoomOff();
    void osdRotate();
    void osdAutoFocus();
    void osdFreeze();
    void osdRecord();
    void stopOsdRecord();
    void osdSnapshot();

    // Called by the canvas's paintEvent with the canvas lock held.
    void postPaint(QPainter* painter);
    void paintImageText(QPainter* painter, int x, int y, QImage image, QString text);
};
