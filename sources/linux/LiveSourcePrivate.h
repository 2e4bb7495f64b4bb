#pragma once

#include "sources/CameraInfo.h"
#include "sources/linux/CameraControls.h"
#include "sources/linux/ControlWorker.h"
#include "sources/linux/YuvConverter.h"

#include <libuvc/libuvc.h>

#include <QHash>
#include <QList>
#include <QSet>
#include <QSize>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class ICaptureCB;
class LiveSource;
class Microphone;
class MovieWriter;

// The libuvc, microphone and movie-writer side of LiveSource. Frames arrive on libuvc's stream
// thread, sound on the microphone's "LiveQueue" thread, control transfers run on the control
// worker's thread; everything else runs on the GUI thread.
class LiveSourcePrivate
{
public:
    LiveSourcePrivate(LiveSource* owner, ICaptureCB* sink);
    ~LiveSourcePrivate();

    // Looks for a camera on the bus, keeping the device found for openCamera(): the preferred one
    // when it is there, else the document camera, else the first other camera not found unusable.
    bool findCamera();
    // Where the camera found last sits on the bus; another camera found restarts the settle time.
    int foundPosition() const { return foundAt; }
    enum class Opening { Opened, Failed, Unusable };
    // Opens the camera found; one that streams nothing we can show is closed again and passed over
    // until it leaves the bus.
    Opening openCamera();
    void initUVCControl();
    // The cameras on the bus now, in bus order.
    QList<CameraInfo> listCameras();
    void setPreferred(const QString& key) { preferred = key; }
    const CameraInfo& openedCamera() const { return opened; }
    // The sizes another camera's chosen format offers; empty for the document camera, whose sizes
    // are the fixed table.
    QList<QSize> streamSizes() const;
    // The size a stream asked for `size` gets: itself on the document camera, else the nearest
    // offered size.
    QSize fitSize(QSize size) const;
    ControlWorker& controlWorker() { return worker; }
    CameraControls& cameraControls() { return controls; }
    // True once frames have stopped since the last call and the open camera has left the bus.
    bool cameraVanished();
    // A control transfer found the camera gone.
    bool knownGone() const { return deviceGone.load(); }
    // Tears the graph down and closes the camera on a thread of its own, since calls on a vanished
    // device may block; finishCloser() tells when that is done.
    void closeVanishedCamera();
    bool finishCloser();
    // False when the closer still hangs after timeoutMs; it is then left to itself.
    bool waitForCloser(int timeoutMs);

    int setControl(unsigned long selector, void* data, unsigned long length);
    int getControl(unsigned long selector, void* data, unsigned long length);

    // Negotiates MJPEG at 30 frames a second on the document camera, the chosen format at the
    // nearest rate to it on another, and starts the stream; false when it cannot, with
    // knownGone() set when that is because the camera has left.
    bool startStream(QSize size);
    void stopStream();
    // Recording is set before the stream starts and cleared only after it has stopped, so the
    // stream thread may read it without the mutex.
    void setRecording(bool on);
    bool isRecording();
    void startRecorder(const QString& path, QSize size, int serial);
    // Stops the microphone and finishes the movie; releaseRecorder() then drops both on the GUI
    // thread, which owns them.
    void stopRecorder();
    void releaseRecorder();
    int recordingSerial() const { return serial; }

    struct FrameCounts
    {
        quint64 shown = 0;
        quint64 broken = 0; // could not be decoded
    };
    // The frames since the last call.
    FrameCounts takeFrameCounts();
    // While on, the next decoded frame tells the owner, once, that pictures are back.
    void announcePicture(bool on) { pictureAnnounced = on; }

    void uvc_callback(uvc_frame_t* frame);
    void captureCallback(const qint16* samples, int frameCount, qint64 ptsUs);

    // Tests hold the microphone's buffers back to choose when the first one arrives.
    std::atomic<bool> audioHeld { false };

private:
    enum class Format { Mjpeg, Yuyv, Nv12 };
    struct Mode
    {
        QSize size;
        uint8_t formatIndex = 0;
        uint8_t frameIndex = 0;
        uint32_t interval = 0; // 100 ns units
    };

    bool startWriterAt(qint64 ptsUs);
    CameraInfo describe(uvc_device_t* device);
    bool chooseFormat();
    // Converts the frame into rgbFrame; an error text when it cannot.
    const char* convert(uvc_frame_t* frame);
    // A camera that sends only broken frames would otherwise fill the log at the frame rate.
    void reportBrokenFrame(const QString& line, qint64 nowUs);
    void flushBrokenFrameReport();

    LiveSource* owner;
    ICaptureCB* sink;
    std::unique_ptr<Microphone> microphone;
    std::unique_ptr<MovieWriter> writer;
    // Guards writer, recording, the clock offset and the session start. A std::mutex, as in all of
    // media/ and sources/; the recording flag's one unlocked read is explained at setRecording.
    std::mutex mutex;
    bool recording = false;
    bool offsetValid = false;
    qint64 clockOffsetUs = 0;
    qint64 sessionStartUs = 0;
    int serial = 0;

    uvc_context_t* context = nullptr;
    uvc_device_t* camera = nullptr;
    uvc_device_handle_t* handle = nullptr;
    uvc_frame_t* rgbFrame = nullptr;
    int unitId = -1; // -1: the camera has no extension unit of the image chip
    uint8_t bus = 0;
    uint8_t address = 0;
    bool streaming = false;

    QString preferred;
    int foundAt = -1;
    CameraInfo opened;
    QHash<int, CameraInfo> described; // by bus position, while the device stays there
    QSet<int> unusable; // bus positions of cameras that stream nothing we can show
    Format format = Format::Mjpeg;
    QList<Mode> modes; // another camera's sizes in its chosen format
    YuvConverter yuv; // on the stream thread

    std::atomic<bool> deviceGone { false };
    CameraControls controls { deviceGone };
    ControlWorker worker;

    std::atomic<quint64> framesSeen { 0 };
    std::atomic<quint64> framesShown { 0 };
    std::atomic<quint64> framesBroken { 0 };
    quint64 shownAtLastCount = 0;
    quint64 brokenAtLastCount = 0;
    std::atomic<bool> pictureAnnounced { true };
    // The stream thread's, and the GUI thread's once the stream has stopped.
    qint64 lastReportUs = -1;
    int unreported = 0;
    quint64 framesAtLastCheck = 0;
    std::thread closer;
    std::atomic<bool> closerDone { false };
};
