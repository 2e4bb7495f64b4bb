/*
 * Follows a USB camera from being found, through settling, opening and streaming, to being lost
 * and closed, and serves its controls and recordings. A periodic check drives these stages on the
 * object's own thread, and commands restart the stream when resolution or recording changes.
 * Camera controls go as jobs to a control worker, which leaves its results in a cache guarded by
 * m_cacheMutex; getters answer from that cache and so lag behind the camera. Cameras with a vendor
 * unit use the LiveSourceBase commands, others the standard controls. m_running gates nearly
 * everything: without an open camera, commands do nothing and readings are zero.
 */
#include "sources/LiveSource.h"

#include "media/Clock.h"
#include "sources/linux/LiveSourcePrivate.h"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// Also the pace of retries after a failed open and of the checks that wait for a closer to finish.
constexpr int existencePeriodMs = 500;
constexpr int closerWaitMs = 3000;
// The display asks at every paint; the camera is asked at most this often.
constexpr qint64 readingPeriodMs = 100;
// The brightness scale shown for standard controls runs from 0 to this, and one command moves
// about one such step.
constexpr int brightnessSteps = 10;
constexpr int zoomTickMs = 100;
constexpr int zoomTicksOverRange = 30; // a held zoom crosses the range in three seconds
constexpr int refocusSettleMs = 1500;

using Standard = CameraControls::Standard;

// Timestamps for spacing the readings. They are taken on both the calling thread and the worker,
// so they need a clock that never jumps back.
qint64 steadyNowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The standard control behind each picture control.
Standard standardOf(PictureControl::Kind kind)
{
    // Every kind is listed without a default, so a compiler can warn when a new one is added.
    // KindCount is no real control and merely shares the fallback.
    switch (kind) {
    case PictureControl::FocusAuto:
        return Standard::FocusAuto;
    case PictureControl::ExposureAuto:
        return Standard::AutoExposureMode;
    case PictureControl::ExposureTime:
        return Standard::ExposureTime;
    case PictureControl::WhiteBalanceAuto:
        return Standard::WhiteBalanceTemperatureAuto;
    case PictureControl::WhiteBalanceTemperature:
        return Standard::WhiteBalanceTemperature;
    case PictureControl::PowerLineFrequency:
    case PictureControl::KindCount:
        break;
    }
    return Standard::PowerLineFrequency;
}

// Auto-exposure modes are bits: 1 manual, 2 auto, 4 shutter priority, 8 aperture priority. Webcams
// mostly offer manual and aperture priority, which is their automatic mode.
constexpr int exposureManual = 1;
// Picks the mode to send for "automatic" from the offered bits: 9 (1 | 8) gives 8, while 3 (1 | 2)
// gives 2. Full auto wins when both are there.
int exposureAutomatic(int offeredModes)
{
    return offeredModes & 2 ? 2 : 8;
}

} // namespace

// The first look for a camera happens at once instead of one period later. The single-shot settle
// timer and the periodic timer both lead to checkExistance(), which therefore has to cope with
// being called at any moment.
LiveSource::LiveSource(ICaptureCB* sink, QSize resolution, QSize recordingResolution, QObject* parent)
    : LiveSourceBase(parent)
    , d(std::make_unique<LiveSourcePrivate>(this, sink))
    , m_resolution(resolution)
    , m_recordingResolution(recordingResolution)
{
    m_settleTimer.setSingleShot(true);
    // A coarse timer may fire a little early, which would wait for the next periodic check.
    m_settleTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_settleTimer, &QTimer::timeout, this, &LiveSource::checkExistance);
    checkExistance();
    connect(&m_existenceTimer, &QTimer::timeout, this, &LiveSource::checkExistance);
    m_existenceTimer.start(existencePeriodMs);
}

LiveSource::~LiveSource()
{
    // The order matters: no check may reopen the camera, then no job may touch it, and only then
    // does the stream come down. A closer from an earlier loss may still be at work and gets a
    // limited wait.
    m_existenceTimer.stop();
    m_settleTimer.stop();
    d->controlWorker().retire(); // no job may outlive what it reads and writes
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

// Without an open camera the caller's buffer is left as it was, so the caller should fill it with
// a sensible default first.
void LiveSource::ksPropGet(unsigned long selector, void* data, unsigned long length)
{
    if (m_running)
        d->getControl(selector, data, length);
}

void LiveSource::startRecord(const QString& path)
{
    if (cameraLost())
        return;
    // A recording has its own resolution, so the live stream ends and a new one is negotiated. The
    // path must be stored before createCaptureGraph(), which hands it to the recorder.
    tearDownCaptureGraph();
    m_recordPath = path;
    createCaptureGraph(true);
}

// Emits no recordingStopped: that signal tells of recordings which end for another reason than
// this command.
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
    // True only while cameraOpened is being emitted. A slot that picks a resolution for the new
    // camera lands here, and starting a stream now would start it twice.
    if (m_opening) {
        m_resolution = size; // the first stream starts right after
        return;
    }
    // Asked before the teardown, which ends the recording. If cameraLost() discovers the loss
    // right here, this stays false and checkExistance() reports the cut recording once the closer
    // is done, so the end is not signalled twice.
    const bool wasRecording = !cameraLost() && d->isRecording();
    if (m_running)
        tearDownCaptureGraph();
    m_resolution = size;
    createCaptureGraph(false);
    if (wasRecording)
        emit recordingStopped();
}

// Takes effect with the next startRecord(); a recording under way keeps its size.
void LiveSource::setRecordingResolution(QSize size)
{
    m_recordingResolution = size;
}

// The camera keeps streaming into the live canvas while another mode is shown.
void LiveSource::pauseCapture() { }

void LiveSource::resumeCapture() { }

// One pass of the camera's life: finish a pending close, else watch the open camera, else look for
// one, let it settle and open it. Each stage returns early until its condition is met, and the
// next check takes up from there.
void LiveSource::checkExistance()
{
    // No camera is searched for or opened until the closer has let go of the last one. The end of
    // a recording cut by the loss is also held back until then.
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
    // Read before findCamera(), which may move it: a different position means another camera or
    // another port, and the settle time starts over.
    const int lastFound = d->foundPosition();
    if (!d->findCamera()) {
        // -1 means no camera in sight, so one that drops out briefly while settling has to settle
        // again from the start.
        m_seenSince = -1;
        return;
    }
    qDebug("DEVICE FOUND");
    const qint64 now = Clock::current().monotonicMs();
    if (m_seenSince < 0 || d->foundPosition() != lastFound) {
        m_seenSince = now;
        // Opens when the settle time is up rather than at the first periodic check after it.
        m_settleTimer.start(int(settleMs) + 1);
        return;
    }
    // The settle timer runs one millisecond longer than settleMs so that its check gets past this
    // test. Periodic checks that come earlier end here.
    if (now - m_seenSince < settleMs)
        return;
    // A failed open keeps m_seenSince, so the next periodic check tries again at once. An unusable
    // camera resets it, and whatever is found next must settle in full.
    switch (d->openCamera()) {
    case LiveSourcePrivate::Opening::Failed:
        qDebug("uvc_open() failed.");
        return;
    case LiveSourcePrivate::Opening::Unusable:
        qDebug("The camera streams no format that can be shown; looking for another.");
        m_seenSince = -1;
        return;
    case LiveSourcePrivate::Opening::Opened:
        break;
    }
    // Must be set before createCaptureGraph() below, which does nothing without it.
    m_running = true;
    initUVCControl();
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // Zoom counts as offered until the worker has read the controls and readPictureControls()
        // stores the real answer.
        m_zoomOffered = true;
    }
    for (std::atomic<bool>& queued : m_readingQueued)
        queued = false; // a read queued for the last camera was dropped with it
    // The ranges come first because readPictureControls() builds its list from them. Both run on
    // the worker, so opening does not wait for these reads.
    post([this] {
        d->cameraControls().readRanges();
        readPictureControls();
    });
    // Listeners may choose a resolution for this camera during the signal. The flag makes
    // setResolution() only store it, and createCaptureGraph() then starts the single stream with
    // it.
    m_opening = true;
    emit cameraOpened(d->openedCamera());
    m_opening = false;
    createCaptureGraph(false);
}

// Commands on a camera that a transfer found gone go through the closer instead of libuvc.
bool LiveSource::cameraLost()
{
    // Calling this may itself change the state: a camera known to be gone is moved to closing
    // here, ahead of the next periodic check.
    if (m_running && d->knownGone())
        loseCamera();
    return !m_running;
}

// Hands the camera to the closer and leaves the rest to checkExistance(). Clearing the direction
// ends a held zoom, and the emptied control list makes writes still queued return without effect.
void LiveSource::loseCamera()
{
    qDebug("DEVICE LOST");
    m_running = false;
    m_zoomDirection = 0;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_pictureControls.clear();
    }
    m_seenSince = -1;
    m_closing = true;
    // Remembered now, because the recording's end is announced only after the closer has finished.
    m_closingRecording = d->isRecording();
    d->closeVanishedCamera();
    setFeed(Feed::Lost);
}

void LiveSource::setFeed(Feed feed)
{
    // Listeners hear of changes only, though judgeFrames() sets the state at every check.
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
    const qint64 now = Clock::current().monotonicMs();
    // Frames counted since the last take. One shown frame is enough for Live, however many broken
    // ones came with it.
    const LiveSourcePrivate::FrameCounts counts = d->takeFrameCounts();
    if (counts.shown > 0) {
        m_lastPictureMs = now;
        m_brokenSincePicture = false;
        setFeed(Feed::Live);
        return;
    }
    // Stays set across checks until a picture is shown, so a camera that sent broken frames and
    // then fell silent still becomes Unshowable. Silence alone never does, since that may be a
    // slow start.
    if (counts.broken > 0)
        m_brokenSincePicture = true;
    if (m_brokenSincePicture && now - m_lastPictureMs >= unshowableMs)
        setFeed(Feed::Unshowable);
}

// The first decoded frame after a state without pictures, posted by the stream thread.
void LiveSource::pictureArrived()
{
    // The call was posted from another thread and may arrive after the camera was lost; it must
    // not turn Lost back into Live.
    if (!m_running)
        return;
    m_lastPictureMs = Clock::current().monotonicMs();
    m_brokenSincePicture = false;
    setFeed(Feed::Live);
}

void LiveSource::initUVCControl()
{
    d->initUVCControl();
}

// Starts the stream at the nearest fitting size and, for a recording, the recorder after it.
// Expects that no stream is running, so callers tear the old one down first.
void LiveSource::createCaptureGraph(bool record)
{
    if (!m_running)
        return;
    d->setRecording(record);
    const QSize size = d->fitSize(record ? m_recordingResolution : m_resolution);
    // A restarted stream gets the whole time to show a picture again.
    m_lastPictureMs = Clock::current().monotonicMs();
    // The result is dropped on purpose: frames left over from the previous stream must not count
    // for this one.
    d->takeFrameCounts();
    if (!d->startStream(size)) {
        if (d->knownGone()) {
            // Unplugged while negotiating: a recording asked for ends as one the unplug cut short.
            loseCamera();
            return;
        }
        // The signals are queued so that they reach listeners after the command has returned and
        // the live stream is back. The nested call passes false and so cannot come through here
        // again.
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
    // Each recording gets a new serial, by which writerFailed() tells a late report from one about
    // the current recording.
    if (record)
        d->startRecorder(m_recordPath, size, ++m_recordingSerial);
}

void LiveSource::tearDownCaptureGraph()
{
    // The stream stops before the recorder, so the source of frames is gone when their receiver is
    // taken down.
    d->stopStream();
    if (d->isRecording()) {
        d->stopRecorder();
        d->releaseRecorder();
    }
}

// Every failure is reported, but only the current recording is ended. If the report for recording
// 3 arrives while 4 is running, 4 goes on. The state is tested after the signal, as a slot may
// have changed it.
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

bool LiveSource::hasCameraZoom() const
{
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    // Without a camera the answer is yes, so zoom is not ruled out before one has been read.
    return !m_running || m_zoomOffered;
}

QList<CameraInfo> LiveSource::cameras()
{
    return d->listCameras();
}

CameraInfo LiveSource::camera() const
{
    return m_running ? d->openedCamera() : CameraInfo();
}

// An open camera is given up only when the wanted one is present; otherwise the choice is just
// stored. An empty key also leaves the open camera alone.
void LiveSource::setPreferredCamera(const QString& key)
{
    d->setPreferred(key);
    if (!m_running || key.isEmpty() || d->openedCamera().key() == key)
        return;
    const QList<CameraInfo> present = d->listCameras();
    const bool there
        = std::any_of(present.begin(), present.end(), [&](const CameraInfo& c) { return c.key() == key; });
    if (there)
        loseCamera(); // closed like a vanished camera; the next checks open the chosen one
}

QList<QSize> LiveSource::cameraSizes() const
{
    return m_running ? d->streamSizes() : QList<QSize>();
}

PictureControls LiveSource::pictureControls() const
{
    // Returns a copy made under the lock, since the worker may replace the list at any time.
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_pictureControls;
}

void LiveSource::setPictureControl(PictureControl::Kind kind, int value)
{
    if (!m_running)
        return;
    // Whether the control is offered and the value within range is settled in the job, against the
    // list as it is by then.
    post([this, kind, value] { writePictureControl(kind, value); });
}

void LiveSource::post(std::function<void()> job)
{
    d->controlWorker().post(std::move(job));
}

void LiveSource::autoFocus()
{
    if (!m_running)
        return;
    // The base class is named explicitly in this and the following jobs: a plain call would reach
    // this override again and post a new job without end.
    post([this] {
        if (d->cameraControls().hasVendorUnit())
            LiveSourceBase::autoFocus();
        else
            refocusOnce();
    });
}

void LiveSource::brightnessDown()
{
    if (!m_running)
        return;
    post([this] {
        if (d->cameraControls().hasVendorUnit())
            LiveSourceBase::brightnessDown();
        else
            stepBrightness(-1);
    });
}

void LiveSource::brightnessUp()
{
    if (!m_running)
        return;
    post([this] {
        if (d->cameraControls().hasVendorUnit())
            LiveSourceBase::brightnessUp();
        else
            stepBrightness(1);
    });
}

// Returns the cached level and asks for a fresh one, which later calls will see. Calling it at
// every paint is cheap because requestReading() limits the reads.
int LiveSource::brightness()
{
    requestReading(BrightnessReading);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_running ? m_brightness : 0;
}

int LiveSource::brightnessMax()
{
    requestReading(BrightnessReading);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_running ? m_brightnessMax : 0;
}

int LiveSource::brightnessMin()
{
    requestReading(BrightnessReading);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_running ? m_brightnessMin : 0;
}

void LiveSource::zoomInStart()
{
    if (!m_running)
        return;
    // Set here and not in the job, so a release counts at once even if jobs are waiting. A tap
    // shorter than that wait still gives one step, but no repeats.
    m_zoomDirection = 1;
    post([this] {
        if (d->cameraControls().hasVendorUnit())
            LiveSourceBase::zoomInStart();
        else
            stepZoom(1);
    });
}

void LiveSource::zoomInStop()
{
    if (!m_running)
        return;
    // This alone ends a held zoom on the standard control, whose next tick compares the direction.
    // Only a vendor unit needs a stop command.
    m_zoomDirection = 0;
    post([this] {
        if (d->cameraControls().hasVendorUnit())
            LiveSourceBase::zoomInStop();
    });
}

void LiveSource::zoomOutStart()
{
    if (!m_running)
        return;
    m_zoomDirection = -1;
    post([this] {
        if (d->cameraControls().hasVendorUnit())
            LiveSourceBase::zoomOutStart();
        else
            stepZoom(-1);
    });
}

void LiveSource::zoomOutStop()
{
    if (!m_running)
        return;
    m_zoomDirection = 0;
    post([this] {
        if (d->cameraControls().hasVendorUnit())
            LiveSourceBase::zoomOutStop();
    });
}

void LiveSource::zoomReset()
{
    if (!m_running)
        return;
    // Cleared first, so that a zoom still held does not move away again from the minimum set
    // below.
    m_zoomDirection = 0;
    post([this] {
        CameraControls& controls = d->cameraControls();
        if (controls.hasVendorUnit())
            LiveSourceBase::zoomReset();
        else if (controls.offers(Standard::Zoom))
            controls.set(Standard::Zoom, controls.range(Standard::Zoom).min);
    });
}

double LiveSource::opticalZoomPercent()
{
    requestReading(ZoomReading);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_running ? m_opticalZoom : 0.0;
}

double LiveSource::digitalZoomPercent()
{
    requestReading(ZoomReading);
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    return m_running ? m_digitalZoom : 0.0;
}

// One read at a time per reading, and not more often than the period.
void LiveSource::requestReading(Reading reading)
{
    // The exchange both tests and claims the slot, so calls made while a read is pending add
    // nothing to the queue.
    if (!m_running || m_readingQueued[reading].exchange(true))
        return;
    // With the next read due at 1100 and the time now 1040, the job waits 60 ms; once the due time
    // has passed it runs without delay.
    const qint64 wait = std::clamp<qint64>(m_readingDue[reading].load() - steadyNowMs(), 0, readingPeriodMs);
    d->controlWorker().postAfter(int(wait), [this, reading] {
        // Released before the read, so a request made while the camera is answering queues another
        // one and no change is missed for good.
        m_readingQueued[reading] = false;
        m_readingDue[reading] = steadyNowMs() + readingPeriodMs;
        readReading(reading);
    });
}

void LiveSource::readReading(Reading reading)
{
    CameraControls& controls = d->cameraControls();
    if (reading == BrightnessReading) {
        // If the camera does not answer, these zeros are stored in place of the old reading.
        int level = 0, lo = 0, hi = 0;
        if (controls.hasVendorUnit()) {
            level = LiveSourceBase::brightness();
            hi = LiveSourceBase::brightnessMax();
            lo = LiveSourceBase::brightnessMin();
        } else if (int value = 0; controls.get(Standard::Brightness, value)) {
            // Shown as the steps the commands take over the camera's range.
            const CameraControls::Range range = controls.range(Standard::Brightness);
            hi = brightnessSteps;
            // For a range of -64 to 64, the value 0 gives 64 * 10 / 128 = 5. An empty range would
            // divide by zero and gives 0 instead.
            level = range.max > range.min
                ? int(std::lround(double(value - range.min) * brightnessSteps / (range.max - range.min)))
                : 0;
        }
        // Taken only after the camera has answered, so getters on the GUI thread never wait for a
        // transfer.
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_brightness = level;
        m_brightnessMin = lo;
        m_brightnessMax = hi;
        return;
    }
    double optical = 0.0, digital = 0.0;
    if (controls.hasVendorUnit()) {
        optical = LiveSourceBase::opticalZoomPercent();
        digital = LiveSourceBase::digitalZoomPercent();
    } else if (int value = 0; controls.get(Standard::Zoom, value)) {
        const CameraControls::Range range = controls.range(Standard::Zoom);
        // A fraction from 0 to 1 in spite of the method's name: 200 in a range of 100 to 500 gives
        // 0.25.
        optical = range.max > range.min ? double(value - range.min) / (range.max - range.min) : 0.0;
        digital = 1.0;
    }
    std::lock_guard<std::mutex> lock(m_cacheMutex);
    m_opticalZoom = optical;
    m_digitalZoom = digital;
}

void LiveSource::readPictureControls()
{
    CameraControls& controls = d->cameraControls();
    // One entry per kind, with the kind as index. Controls the camera lacks stay in place as not
    // offered, because writePictureControl() looks them up by that index.
    PictureControls read(PictureControl::KindCount);
    for (int i = 0; i < PictureControl::KindCount; ++i) {
        PictureControl& control = read[i];
        control.kind = PictureControl::Kind(i);
        const Standard standard = standardOf(control.kind);
        const CameraControls::Range range = controls.range(standard);
        int value = 0;
        if (!controls.offers(standard) || !controls.get(standard, value))
            continue;
        control.offered = true;
        control.min = range.min;
        control.max = range.max;
        control.step = range.step;
        control.value = value;
        if (control.kind == PictureControl::ExposureAuto) {
            // Offered only when the camera can both fix and free its exposure.
            control.offered = (range.step & exposureManual) && (range.step & (2 | 8));
            control.min = 0;
            control.max = 1;
            control.step = 1;
            control.value = value == exposureManual ? 0 : 1;
        } else if (control.kind == PictureControl::PowerLineFrequency) {
            control.max = std::min(control.max, 2); // 3 would be the camera's own automatic choice
            // Lowering the maximum may leave no choice at all, and the control is then withdrawn.
            control.offered = control.min <= control.max;
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        m_pictureControls = read;
        m_zoomOffered = controls.hasVendorUnit() || controls.offers(Standard::Zoom);
    }
    // Queued because this runs on the worker: the signal is emitted on the object's own thread,
    // after the cache has been filled.
    QMetaObject::invokeMethod(this, &LiveSource::pictureControlsChanged, Qt::QueuedConnection);
}

void LiveSource::writePictureControl(PictureControl::Kind kind, int value)
{
    PictureControl control;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // The camera may have been lost since the job was posted, which leaves the list empty.
        if (kind < 0 || kind >= m_pictureControls.size() || !m_pictureControls[kind].offered)
            return;
        control = m_pictureControls[kind];
    }
    value = std::clamp(value, control.min, control.max);
    CameraControls& controls = d->cameraControls();
    const Standard standard = standardOf(kind);
    int sent = value;
    // Turns the switch back into a mode: 1 becomes 8 on a camera offering 9, and 0 becomes manual.
    // The cache below keeps the switch value, not the mode.
    if (kind == PictureControl::ExposureAuto)
        sent = value ? exposureAutomatic(controls.range(standard).step) : exposureManual;
    if (!controls.set(standard, sent))
        return;
    {
        std::lock_guard<std::mutex> lock(m_cacheMutex);
        // The lock was open during the transfer, and a loss may have cleared the list meanwhile.
        if (kind < m_pictureControls.size())
            m_pictureControls[kind].value = value;
    }
    QMetaObject::invokeMethod(this, &LiveSource::pictureControlsChanged, Qt::QueuedConnection);
}

void LiveSource::stepBrightness(int direction)
{
    CameraControls& controls = d->cameraControls();
    int value = 0;
    if (!controls.get(Standard::Brightness, value))
        return;
    const CameraControls::Range range = controls.range(Standard::Brightness);
    // A range of 0 to 255 gives steps of 25. In one of 0 to 5 the division yields 0, and the
    // camera's own step keeps the command from doing nothing.
    const int step = std::max(range.step, (range.max - range.min) / brightnessSteps);
    const int wanted = std::clamp(value + direction * step, range.min, range.max);
    if (wanted != value)
        controls.set(Standard::Brightness, wanted);
    // Read directly, past the rate limit, so the cache shows the result of the command without
    // waiting for the next request.
    readReading(BrightnessReading);
}

// Held zoom on the standard absolute control: a step now and every tick while the button is held.
void LiveSource::stepZoom(int direction)
{
    CameraControls& controls = d->cameraControls();
    int value = 0;
    if (!controls.get(Standard::Zoom, value))
        return;
    const CameraControls::Range range = controls.range(Standard::Zoom);
    // A range of 100 to 500 gives 400 / 30 = 13 per tick. Very short ranges fall back to the
    // camera's own step.
    const int step = std::max(range.step, (range.max - range.min) / zoomTicksOverRange);
    const int wanted = std::clamp(value + direction * step, range.min, range.max);
    if (wanted != value)
        controls.set(Standard::Zoom, wanted);
    readReading(ZoomReading);
    // The chain ends by itself at either end of the range, where the value no longer changes, or
    // when the button was released.
    if (wanted != value && m_zoomDirection.load() == direction)
        d->controlWorker().postAfter(zoomTickMs, [this, direction] {
            // Asked again after the wait, since the button may have been released or the direction
            // reversed during it.
            if (m_zoomDirection.load() == direction)
                stepZoom(direction);
        });
}

// A focus left locked refocuses once: automatic until it settles, then locked where it landed.
void LiveSource::refocusOnce()
{
    // Works on the camera alone and leaves the cached control untouched, so the passing automatic
    // phase is not shown as a setting.
    CameraControls& controls = d->cameraControls();
    int automatic = 0;
    if (!controls.get(Standard::FocusAuto, automatic) || automatic)
        return; // no focus control, or already focusing by itself
    if (!controls.set(Standard::FocusAuto, 1))
        return;
    // Posted with a delay instead of sleeping, which keeps the worker free for other commands
    // while the lens settles.
    d->controlWorker().postAfter(refocusSettleMs, [this] {
        PictureControl focus;
        {
            std::lock_guard<std::mutex> lock(m_cacheMutex);
            if (m_pictureControls.size() > PictureControl::FocusAuto)
                focus = m_pictureControls[PictureControl::FocusAuto];
        }
        // The cache still says 0 unless writePictureControl() stored a 1 during the wait; locking
        // then would undo that choice.
        if (!focus.value) // unless automatic focus was chosen meanwhile
            d->cameraControls().set(Standard::FocusAuto, 0);
    });
}

// Compiled here rather than in the library's shared moc unit, so that programs which use only
// LiveSourceBase do not pull the live source, and with it libuvc, in.
#include "moc_LiveSource.cpp"
