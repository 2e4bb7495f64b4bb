#include "canvas/OSDProcessor.h"

#include "ui/MainWindow.h"

OSDProcessor::OSDProcessor(MainWindow* parent, ImageCanvas*)
    : QObject(reinterpret_cast<QObject*>(parent))
{
}

OSDProcessor::~OSDProcessor() = default;
void OSDProcessor::osdMask() { }
void OSDProcessor::osdEffect() { }
void OSDProcessor::osdBrightness() { }
void OSDProcessor::osdZoomIn() { }
void OSDProcessor::osdZoomOut() { }
void OSDProcessor::osdOpticalZoomOn() { }
void OSDProcessor::osdOpticalZoomOff() { }
void OSDProcessor::osdRotate() { }
void OSDProcessor::osdAutoFocus() { }
void OSDProcessor::osdFreeze() { }
void OSDProcessor::osdRecord() { }
void OSDProcessor::stopOsdRecord() { }
void OSDProcessor::osdSnapshot() { }
void OSDProcessor::postPaint(QPainter*) { }
void OSDProcessor::paintImageText(QPainter*, int, int, QImage, QString) { }
