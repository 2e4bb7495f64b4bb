#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// The simulated cameras that stand in for libuvc and the few libusb calls the live source makes:
// FakeCamera.cpp defines them. Cameras on one simulated bus, the document camera first; every member is
// safe to call from any thread. Frames come from the stream's own thread at the set rate in the format the
// stream negotiated; the extension unit with the image chip's GUID models the property registers (address
// 19, value 20), the camera terminal (id 1) and processing unit (id 2) model the standard controls a model
// lists, and every control transfer is logged.
class FakeCamera
{
public:
    struct Transfer
    {
        bool set = false; // SET_CUR, else a read with `request`
        int request = 0; // the uvc_req_code of a read
        uint8_t unit = 0;
        uint8_t selector = 0;
        QByteArray data; // what was written, or what was read back
        int result = 0;
        int camera = 0;
    };
    struct Unit
    {
        uint8_t id = 0;
        QByteArray guid; // 16 bytes in stored order
    };
    enum class Format { Mjpeg, Yuyv, Nv12 };
    struct StreamFormat
    {
        Format format = Format::Mjpeg;
        QList<QSize> sizes;
        QList<int> rates { 30 }; // frames a second offered for every size
    };
    enum class Control {
        AutoExposureMode,
        ExposureTime,
        Focus,
        Zoom,
        FocusAuto,
        Brightness,
        PowerLineFrequency,
        WhiteBalanceTemperature,
        WhiteBalanceTemperatureAuto,
    };
    struct Range
    {
        int min = 0;
        int max = 0;
        int step = 1; // GET_RES; for the exposure mode the bitmap of the modes offered
        int def = 0;
        int value = 0;
    };
    struct Model
    {
        uint16_t vendor = 0x04FC;
        uint16_t product = 0x6330;
        QString serial;
        QString name;
        QList<Unit> units;
        QList<StreamFormat> formats;
        QMap<Control, Range> controls;
        bool answers = true; // false: every control request times out
    };

    static const QByteArray ispGuid;

    // The document camera: 1024x768, 1280x720 and 1920x1080 MJPEG at 30 frames a second, the image
    // chip's unit (id 6) after one foreign unit (id 3), no standard controls.
    static Model documentCamera();
    // Another maker's camera without the image chip's unit, streaming only `format` at 640x480 and
    // 1280x720, with a typical webcam's standard controls.
    static Model webcam(Format format, const QString& name = QStringLiteral("Web Camera"),
        const QString& serial = QStringLiteral("WC-1"));

    // One unplugged document camera, opening works, a grey test pattern at 30 frames a second,
    // empty logs.
    static void reset();
    // Replaces what the first camera is; takes effect at its next open.
    static void setModel(const Model& model);
    // One more camera on the bus, unplugged; returns its number.
    static int addCamera(const Model& model);

    // Plugging gives the camera a new bus address, as a real replug does.
    static void plug(int camera = 0);
    // Stops every delivery (returns after a frame callback in progress has finished) and makes
    // every later call on the device fail with UVC_ERROR_NO_DEVICE.
    static void unplug(int camera = 0);
    static bool plugged(int camera = 0);
    // The camera goes away inside the next call of the given kind, before that call does anything.
    enum class UnplugPoint { Never, Negotiation, StreamStart, StreamStop };
    static void unplugAt(UnplugPoint point);

    static void setOpenFails(bool fails);
    // MJPEG at these sizes only, for the first camera.
    static void setSizes(const QList<QSize>& sizes);
    static void setUnits(const QList<Unit>& units);
    static void setFrameRate(int framesPerSecond);

    // Every frame shows this colour with a mark in its top-left corner.
    static void setColor(const QColor& colour);
    // Every frame shows this picture, scaled to the stream size (null: the pattern again).
    static void setPicture(const QImage& picture);
    // These MJPEG frames go out over and over, in turn, in place of the pattern (none: the pattern).
    static void setFrames(const QList<QByteArray>& frames);
    // These MJPEG frames go out next, once each, before the pattern resumes.
    static void queueFrames(const QList<QByteArray>& frames);
    // A JPEG test pattern of the given size and colour, encoded with libturbojpeg.
    static QByteArray pattern(QSize size, const QColor& colour, int quality = 85);
    // Any picture as the camera's MJPEG frame (baseline, 4:2:0).
    static QByteArray jpeg(const QImage& image, int quality = 85);

    // The property registers behind the value control.
    static void setProperty(uint64_t property, uint64_t value);
    static uint64_t property(uint64_t property);
    // The current value of a standard control, as the camera holds it.
    static int control(Control control, int camera = 0);
    static void setControl(Control control, int value, int camera = 0);

    static QList<Transfer> transfers();
    static void clearTransfers();

    static int openCount(); // successful uvc_open calls
    static int openHandles(); // handles not yet closed
    static int liveDevices(); // device references not yet released
    static QList<QSize> negotiations(); // every size asked for, in order
    static int streamStarts();
    static bool streaming();
    static int framesDelivered();
    // Steady-clock nanoseconds at which the frame being delivered on the calling thread was handed
    // to the stream's callback; 0 outside a delivery. For measuring latency from the callback on.
    static qint64 deliveryStartedNs();
    static QStringList errors(); // the uvc_perror lines
};
