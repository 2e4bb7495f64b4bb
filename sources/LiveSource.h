#pragma once

#include "sources/CameraInfo.h"
#include "sources/LiveSourceBase.h"
#include "sources/PictureControl.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class ICaptureCB;
class LiveSourcePrivate;

// The producer of Live mode: waits for a camera (the document camera first), streams its frames
// decoded into the sink and, on request, records the processed frames with the camera's sound.
// Everything except frame and sound delivery and control transfers runs on the GUI thread. The
// camera operations only queue their transfers for the control worker and never wait for them;
// the readings return what the worker last read and ask it to read again.
class LiveSource : public LiveSourceBase
{
    Q_OBJECT

public:
    // Milliseconds a camera must be seen, without a miss, before it is opened.
    static constexpr qint64 settleMs = 2001;
    // Milliseconds of frames none of which decodes before the pictures count as unshowable.
    static constexpr qint64 unshowableMs = 2000;

    // Where the live picture comes from: Waiting until a camera first shows one, Lost once an
    // open camera has left the bus, Unshowable while it sends only frames that cannot be decoded.
    enum class Feed { Waiting, Live, Lost, Unshowable };
    Q_ENUM(Feed)

    LiveSource(ICaptureCB* sink, QSize resolution, QSize recordingResolution, QObject* parent = nullptr);
    ~LiveSource() override;

    bool running() const override;
    void ksPropSet(unsigned long selector, void* data, unsigned long length) override;
    void ksPropGet(unsigned long selector, void* data, unsigned long length) override;

    void startRecord(const QString& path);
    void stopRecord();
    bool isRecording() const;
    QString recordPath() const { return m_recordPath; }
    void setResolution(QSize size);
    QSize resolution() const { return m_resolution; }
    void setRecordingResolution(QSize size);
    QSize recordingResolution() const { return m_recordingResolution; }
    void pauseCapture();
    void resumeCapture();
    Feed feed() const { return m_feed; }

    void autoFocus() override;
    void brightnessDown() override;
    void brightnessUp() override;
    int brightness() override;
    int brightnessMax() override;
    int brightnessMin() override;
    void zoomInStart() override;
    void zoomInStop() override;
    void zoomOutStart() override;
    void zoomOutStop() override;
    void zoomReset() override;
    double opticalZoomPercent() override;
    double digitalZoomPercent() override;
    // False only for an open camera known to have no zoom of its own.
    bool hasCameraZoom() const;

    // The cameras on the bus now; asks the bus.
    QList<CameraInfo> cameras();
    // The open camera; invalid while none is.
    CameraInfo camera() const;
    // The camera to use when it is there, by CameraInfo::key(); empty for the usual order. A
    // different camera that is open is closed for it when it is on the bus.
    void setPreferredCamera(const QString& key);
    // The sizes the open camera offers when it is not the document camera; else empty.
    QList<QSize> cameraSizes() const;
    // The open camera's picture controls as last read; every kind, offered or not.
    PictureControls pictureControls() const;
    // Sent only when the camera offers the control; the value is clamped into its range.
    void setPictureControl(PictureControl::Kind kind, int value);

signals:
    // A camera has just been opened and is not streaming yet: sizes set now are the first stream's.
    void cameraOpened(const CameraInfo& camera);
    // pictureControls() has new ranges or values.
    void pictureControlsChanged();
    void feedChanged(LiveSource::Feed feed);
    // The movie writer gave up, with its reason; recordingStopped() follows.
    void recordingFailed(const QString& reason);
    // A recording ended without stopRecord(): writer failure, resolution change or unplugged camera.
    void recordingStopped();
    // The camera left during a recording, which is saved; recordingStopped() follows.
    void recordingCut();

private slots:
    void checkExistance();

private:
    friend class LiveSourcePrivate;
    friend class LiveSourceTestHook;

    void initUVCControl();
    void createCaptureGraph(bool record);
    void tearDownCaptureGraph();
    void writerFailed(int recording, const QString& reason);
    bool cameraLost();
    void loseCamera();
    void setFeed(Feed feed);
    void judgeFrames();
    void pictureArrived();

    // Control-worker side.
    enum Reading { BrightnessReading, ZoomReading, ReadingCount };
    void post(std::function<void()> job);
    void requestReading(Reading reading);
    void readReading(Reading reading);
    void readPictureControls();
    void writePictureControl(PictureControl::Kind kind, int value);
    void stepBrightness(int direction);
    void stepZoom(int direction);
    void refocusOnce();

    std::unique_ptr<LiveSourcePrivate> d;
    QTimer m_existenceTimer;
    std::atomic<bool> m_running { false };
    bool m_opening = false; // cameraOpened() is being emitted
    qint64 m_seenSince = -1; // monotonic milliseconds; -1 when not seen
    QString m_recordPath;
    QSize m_resolution;
    QSize m_recordingResolution;
    int m_recordingSerial = 0;
    bool m_closing = false; // a vanished camera is being closed
    bool m_closingRecording = false; // and it was recording
    Feed m_feed = Feed::Waiting;
    qint64 m_lastPictureMs = 0; // private clock; the last check that found a decoded frame
    bool m_brokenSincePicture = false;
    QTimer m_settleTimer; // the check at the end of the settle time, between periodic ones

    // What the control worker last read, for the GUI thread.
    mutable std::mutex m_cacheMutex;
    int m_brightness = 0;
    int m_brightnessMin = 0;
    int m_brightnessMax = 0;
    double m_opticalZoom = 0.0;
    double m_digitalZoom = 0.0;
    PictureControls m_pictureControls;
    bool m_zoomOffered = true;
    std::atomic<bool> m_readingQueued[ReadingCount] {};
    std::atomic<qint64> m_readingDue[ReadingCount] {}; // milliseconds on the steady clock
    std::atomic<int> m_zoomDirection { 0 }; // held zoom of a camera with the standard control
};
