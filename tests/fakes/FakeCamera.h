#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

// The simulated document camera that stands in for libuvc: FakeCamera.cpp defines the libuvc functions the
// live source calls. One camera on one simulated bus; every member is safe to call from any thread. Frames
// come from the stream's own thread at the set rate; the extension unit with the image chip's GUID models the
// property registers (address 19, value 20) and every control transfer is logged.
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
    };
    struct Unit
    {
        uint8_t id = 0;
        QByteArray guid; // 16 bytes in stored order
    };

    static const QByteArray ispGuid;

    // Unplugged, opening works, 1024x768, 1280x720 and 1920x1080 offered, the image chip's unit
    // (id 6) after one foreign unit (id 3), a grey test pattern at 30 frames a second, empty logs.
    static void reset();

    // Plugging gives the camera a new bus address, as a real replug does.
    static void plug();
    // Stops every delivery (returns after a frame callback in progress has finished) and makes
    // every later call on the device fail with UVC_ERROR_NO_DEVICE.
    static void unplug();
    static bool plugged();
    // The camera goes away inside the next call of the given kind, before that call does anything.
    enum class UnplugPoint { Never, Negotiation, StreamStart, StreamStop };
    static void unplugAt(UnplugPoint point);

    static void setOpenFails(bool fails);
    static void setSizes(const QList<QSize>& sizes);
    static void setUnits(const QList<Unit>& units);
    static void setFrameRate(int framesPerSecond);

    // Every frame shows this colour with a mark in its top-left corner.
    static void setColor(const QColor& colour);
    // These frames go out over and over, in turn, in place of the pattern (none: the pattern).
    static void setFrames(const QList<QByteArray>& frames);
    // These frames go out next, once each, before the pattern resumes.
    static void queueFrames(const QList<QByteArray>& frames);
    // A JPEG test pattern of the given size and colour, encoded with libturbojpeg.
    static QByteArray pattern(QSize size, const QColor& colour, int quality = 85);
    // Any picture as the camera's MJPEG frame (baseline, 4:2:0).
    static QByteArray jpeg(const QImage& image, int quality = 85);

    // The property registers behind the value control.
    static void setProperty(uint64_t property, uint64_t value);
    static uint64_t property(uint64_t property);

    static QList<Transfer> transfers();
    static void clearTransfers();

    static int openCount(); // successful uvc_open calls
    static int openHandles(); // handles not yet closed
    static int liveDevices(); // device references not yet released
    static QList<QSize> negotiations(); // every size asked for, in order
    static int streamStarts();
    static bool streaming();
    static int framesDelivered();
    static QStringList errors(); // the uvc_perror lines
};
