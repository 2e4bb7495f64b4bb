#pragma once

#include <QObject>

// The camera control protocol over the extension unit's address (19) and value (20) controls.
// The operations here run the protocol on the calling thread; with no camera running nothing is
// sent and reads give 0. A subclass may carry them elsewhere by overriding them.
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

    virtual void autoFocus();
    virtual void brightnessDown();
    virtual void brightnessUp();
    virtual int brightness();
    virtual int brightnessMax();
    virtual int brightnessMin();
    virtual void zoomInStart();
    virtual void zoomInStop();
    virtual void zoomOutStart();
    virtual void zoomOutStop();
    virtual void zoomReset();
    virtual double opticalZoomPercent();
    virtual double digitalZoomPercent();
};
