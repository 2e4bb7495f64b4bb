#include "sources/LiveSource.h"

#include "sources/linux/LiveSourcePrivate.h"

#include <QDebug>

namespace {

constexpr int existencePeriodMs = 500;
constexpr int closerWaitMs = 3000;

} // namespace

LiveSource::LiveSource(ICaptureCB* sink, QSize resolution, QSize recordingResolution, QObject* parent)
    : LiveSourceBase(parent)
    , d(std::make_unique<LiveSourcePrivate>(this, sink))
    , m_resolution(resolution)
    , m_recordingResolution(recordingResolution)
{
    m_settleTimer.setSingleShot(true);
    connect(&m_settleTimer, &QTimer::timeout, this, &LiveSource::checkExistance);
    checkExistance();
    connect(&m_existenceTimer, &QTimer::timeout, this, &LiveSource::checkExistance);
    m_existenceTimer.start(existencePeriodMs);
}

LiveSource::~LiveSource()
{
    m_existenceTimer.stop();
    m_settleTimer.stop();
    if (m_running)
        tearDownCaptureGraph();
    if (!d->waitForCloser(closerWaitMs))
        (void)d.release(); // a vanished camera that never let go: leave its closer and libuvc alone
}

bool LiveSource::running() const
{
    return m_running;
}

void LiveSource::ksPropSet(unsigned long selector, void* data, unsigned long length)
{
    if (m_running)
        d->setControl(selector, data, length);
}

void LiveSource::ksPropGet(unsigned long selector, void* data, unsigned long length)
{
    if (m_running)
        d->getControl(selector, data, length);
}

void LiveSource::startRecord(const QString& path)
{
    if (cameraLost())
        return;
    tearDownCaptureGraph();
    m_recordPath = path;
    createCaptureGraph(true);
}

void LiveSource::stopRecord()
{
    if (cameraLost())
        return;
    tearDownCaptureGraph();
    createCaptureGraph(false);
}

bool LiveSource::isRecording() const
{
    return d->isRecording();
}

void LiveSource::setResolution(QSize size)
{
    if (size == m_resolution)
        return;
    const bool wasRecording = !cameraLost() && d->isRecording();
    if (m_running)
        tearDownCaptureGraph();
    m_resolution = size;
    createCaptureGraph(false);
    if (wasRecording)
        emit recordingStopped();
}

void LiveSource::setRecordingResolution(QSize size)
{
    m_recordingResolution = size;
}

// The camera keeps streaming into the live canvas while another mode is shown.
void LiveSource::pauseCapture() { }

void LiveSource::resumeCapture() { }

void LiveSource::checkExistance()
{
    if (m_closing) {
        if (!d->finishCloser())
            return;
        m_closing = false;
        if (m_closingRecording) {
            emit recordingCut();
            emit recordingStopped();
        }
    }
    if (m_running) {
        if (d->cameraVanished())
            loseCamera();
        else
            judgeFrames();
        return;
    }
    if (!d->findCamera()) {
        m_seenSince = -1;
        return;
    }
    qDebug("DEVICE FOUND");
    const qint64 now = d->clock();
    if (m_seenSince < 0) {
        m_seenSince = now;
        // Opens when the settle time is up rather than at the first periodic check after it.
        m_settleTimer.start(int(settleMs));
        return;
    }
    if (now - m_seenSince < settleMs)
        return;
    if (!d->openCamera()) {
        qDebug("uvc_open() failed.");
        return;
    }
    m_running = true;
    initUVCControl();
    createCaptureGraph(false);
}

// Commands on a camera that a transfer found gone go through the closer instead of libuvc.
bool LiveSource::cameraLost()
{
    if (m_running && d->knownGone())
        loseCamera();
    return !m_running;
}

void LiveSource::loseCamera()
{
    qDebug("DEVICE LOST");
    m_running = false;
    m_seenSince = -1;
    m_closing = true;
    m_closingRecording = d->isRecording();
    d->closeVanishedCamera();
    setFeed(Feed::Lost);
}

void LiveSource::setFeed(Feed feed)
{
    if (feed == m_feed)
        return;
    m_feed = feed;
    d->announcePicture(feed != Feed::Live);
    emit feedChanged(feed);
}

// Runs at every check while the camera is open: a camera that streams, but nothing that decodes,
// must not look like one that is merely slow to start.
void LiveSource::judgeFrames()
{
    const qint64 now = d->clock();
    const LiveSourcePrivate::FrameCounts counts = d->takeFrameCounts();
    if (counts.shown > 0) {
        m_lastPictureMs = now;
        m_brokenSincePicture = false;
        setFeed(Feed::Live);
        return;
    }
    if (counts.broken > 0)
        m_brokenSincePicture = true;
    if (m_brokenSincePicture && now - m_lastPictureMs >= unshowableMs)
        setFeed(Feed::Unshowable);
}

// The first decoded frame after a state without pictures, posted by the stream thread.
void LiveSource::pictureArrived()
{
    if (!m_running)
        return;
    m_lastPictureMs = d->clock();
    m_brokenSincePicture = false;
    setFeed(Feed::Live);
}

void LiveSource::initUVCControl()
{
    d->initUVCControl();
}

void LiveSource::createCaptureGraph(bool record)
{
    if (!m_running)
        return;
    d->setRecording(record);
    const QSize size = record ? m_recordingResolution : m_resolution;
    // A restarted stream gets the whole time to show a picture again.
    m_lastPictureMs = d->clock();
    d->takeFrameCounts();
    if (!d->startStream(size)) {
        if (d->knownGone()) {
            // Unplugged while negotiating: a recording asked for ends as one the unplug cut short.
            loseCamera();
            return;
        }
        if (record) {
            // Back to the live picture rather than a recording without one.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    emit recordingFailed(tr("The camera cannot stream at the recording resolution."));
                    emit recordingStopped();
                },
                Qt::QueuedConnection);
            createCaptureGraph(false);
        }
        return;
    }
    if (record)
        d->startRecorder(m_recordPath, size, ++m_recordingSerial);
}

void LiveSource::tearDownCaptureGraph()
{
    d->stopStream();
    if (d->isRecording()) {
        d->stopRecorder();
        d->releaseRecorder();
    }
}

void LiveSource::writerFailed(int recording, const QString& reason)
{
    qDebug().noquote() << "Recording failed:" << reason;
    emit recordingFailed(reason);
    if (!m_running || !d->isRecording() || d->recordingSerial() != recording)
        return;
    tearDownCaptureGraph();
    createCaptureGraph(false);
    emit recordingStopped();
}

// Compiled here rather than in the library's shared moc unit, so that programs which use only
// LiveSourceBase do not pull the live source, and with it libuvc, in.
#include "moc_LiveSource.cpp"
