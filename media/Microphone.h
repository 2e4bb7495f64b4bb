#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Capture from the camera's own sound card through ALSA at 44100 Hz mono, signed 16-bit. Buffers
// are delivered on a thread named "LiveQueue" with presentation times on the monotonic capture
// clock (captureClockUs). Without a usable device the same thread delivers silence at real time;
// a device that falls quiet is bridged with silence and heard again when its sound comes back.
class Microphone : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void(const qint16* samples, int frameCount, qint64 ptsUs)>;

    explicit Microphone(QObject* parent = nullptr);
    ~Microphone() override; // stops

    // ALSA device name ("plughw:CARD=<id>,DEV=0") of the card whose USB id is 04fc:6330, preferring
    // the one on the given bus and address; empty when none is plugged in.
    static QString cameraDevice(int usbBus = -1, int usbAddress = -1);
    // The same lookup in another copy of /proc/asound.
    static QString findCameraDevice(const QString& asoundRoot, int usbBus = -1, int usbAddress = -1);
    static qint64 captureClockUs();

    // The ALSA device to open; cameraDevice() when never set.
    void setDevice(const QString& alsaName);
    QString device() const;

    // Starts the "LiveQueue" thread; callback runs there for every buffer until stop() returns.
    void start(Callback callback);
    void stop();
    bool isRunning() const;
    // True while the buffers are silence, with the reason in silenceReason().
    bool deliversSilence() const;
    QString silenceReason() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
