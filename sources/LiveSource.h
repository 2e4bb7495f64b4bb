#pragma once

#include "sources/LiveSourceBase.h"

#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>

class ICaptureCB;
class LiveSourcePrivate;

// The producer of Live mode: waits for the camera, streams its MJPEG frames decoded into the sink
// and, on request, records the processed frames with the camera's sound. Everything except frame
// and sound delivery runs on the GUI thread.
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

signals:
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

    std::unique_ptr<LiveSourcePrivate> d;
    QTimer m_existenceTimer;
    bool m_running = false;
    qint64 m_seenSince = -1; // milliseconds on the private clock; -1 when not seen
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
};
