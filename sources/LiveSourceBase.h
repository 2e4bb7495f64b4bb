#pragma once

#include <QObject>

// The camera control protocol over the extension unit's address (19) and value (20) controls.
// Every operation runs on the GUI thread; with no camera running nothing is sent and reads give 0.
class LiveSourceBase : public QObject
{
    Q_OBJECT

public:
    explicit LiveSourceBase(QObject* parent = nullptr);

    // True while a camera is open and streaming.
    virtual bool running() const = 0;
    // Writes length bytes from data to control selector of the extension unit; the result is ignored.
    virtual void ksPropSet(unsigned long selector, void* data, unsigned long length) = 0;
    // Reads length bytes of control selector into data; the result is ignored.
    virtual void ksPropGet(unsigned long selector, void* data, unsigned long length) = 0;

    void setParam(unsigned long property, unsigned long value);
    unsigned long getParam(unsigned long property);

    void autoFocus();
    void brightnessDown();
    void brightnessUp();
    int brightness();
    int brightnessMax();
    int brightnessMin();
    void zoomInStart();
    void zoomInStop();
    void zoomOutStart();
    void zoomOutStop();
    void zoomReset();
    double opticalZoomPercent();
    double digitalZoomPercent();
};
