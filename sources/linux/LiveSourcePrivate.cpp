#include "sources/linux/LiveSourcePrivate.h"

#include "media/Microphone.h"
#include "media/MovieWriter.h"
#include "sources/ICaptureCB.h"
#include "sources/LiveSource.h"

#include <QDebug>
#include <QElapsedTimer>

#include <chrono>
#include <cstring>

namespace {

constexpr int cameraVendor = 0x04FC;
constexpr int cameraProduct = 0x6330;
constexpr int framesPerSecond = 30;
constexpr qint64 reportPeriodUs = 1000000;

// The image chip's extension unit, as the device stores its GUID.
constexpr uint8_t ISP_UVC_EXTENSION_UNIT_GUID[16]
    = { 0x82, 0x06, 0x61, 0x63, 0x70, 0x50, 0xAB, 0x49, 0xB8, 0xCC, 0xB3, 0x85, 0x5E, 0x8D, 0x22, 0x1D };

// Microseconds on a monotonic clock: a wall-clock step during a recording would tear the video
// track away from the sound.
qint64 nowUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 steadyMs()
{
    return nowUs() / 1000;
}

// Why an MJPEG frame must not be decoded into a width x height picture, or null. A frame cut short
// would decode "successfully" with its missing part grey, and one of another size would not fit
// the RGB frame, so both are caught before the decoder sees them.
const char* mjpegDefect(const uint8_t* data, size_t size, uint32_t width, uint32_t height)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return nullptr; // not a JPEG at all: the decoder says so
    // Entropy-coded data never holds FF D9, and cameras pad at most a little after the marker.
    const size_t tail = size < 64 ? size : 64;
    bool ended = false;
    for (size_t i = size - tail; i + 1 < size && !ended; ++i)
        ended = data[i] == 0xFF && data[i + 1] == 0xD9;
    if (!ended)
        return "truncated MJPEG frame (no end-of-image marker)";

    // The decoder skips junk between markers with a mere warning, so the header is walked here.
    const char* corrupt = "corrupt MJPEG frame header";
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return corrupt;
        const uint8_t marker = data[pos + 1];
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return corrupt; // no frame header before the scan
        const size_t length = size_t(data[pos + 2]) << 8 | data[pos + 3];
        const bool frameHeader
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (pos + 9 > size)
                return corrupt;
            const uint32_t h = uint32_t(data[pos + 5]) << 8 | data[pos + 6];
            const uint32_t w = uint32_t(data[pos + 7]) << 8 | data[pos + 8];
            return w == width && h == height ? nullptr : "MJPEG frame size differs from the stream's";
        }
        pos += 2 + length;
    }
    return corrupt;
}

void libuvc_callback(uvc_frame* frame, void* user)
{
    static_cast<LiveSourcePrivate*>(user)->uvc_callback(frame);
}

} // namespace

LiveSourcePrivate::LiveSourcePrivate(LiveSource* owner, ICaptureCB* sink)
    : clock(steadyMs)
    , owner(owner)
    , sink(sink)
{
    const uvc_error_t res = uvc_init(&context, nullptr);
    if (res != UVC_SUCCESS) {
        uvc_perror(res, "ERROR");
        context = nullptr;
    }
}

LiveSourcePrivate::~LiveSourcePrivate()
{
    if (camera)
        uvc_unref_device(camera);
    if (context)
        uvc_exit(context); // closes an open camera
}

bool LiveSourcePrivate::findCamera()
{
    if (!context)
        return false;
    if (camera) {
        uvc_unref_device(camera);
        camera = nullptr;
    }
    return uvc_find_device(context, &camera, cameraVendor, cameraProduct, nullptr) == UVC_SUCCESS;
}

bool LiveSourcePrivate::openCamera()
{
    if (!camera || uvc_open(camera, &handle) != UVC_SUCCESS) {
        handle = nullptr;
        return false;
    }
    bus = uvc_get_bus_number(camera);
    address = uvc_get_device_address(camera);
    deviceGone = false;
    framesAtLastCheck = framesSeen.load();
    return true;
}

void LiveSourcePrivate::initUVCControl()
{
    unitId = -1;
    for (const uvc_extension_unit_t* unit = uvc_get_extension_units(handle); unit; unit = unit->next) {
        if (std::memcmp(unit->guidExtensionCode, ISP_UVC_EXTENSION_UNIT_GUID, 16) == 0) {
            unitId = unit->bUnitID;
            break;
        }
    }
}

bool LiveSourcePrivate::cameraVanished()
{
    const quint64 frames = framesSeen.load();
    const bool stopped = frames == framesAtLastCheck;
    framesAtLastCheck = frames;
    if (!stopped)
        return false;
    uvc_device_t** list = nullptr;
    if (uvc_get_device_list(context, &list) != UVC_SUCCESS)
        return false;
    bool onBus = false;
    for (uvc_device_t** dev = list; *dev && !onBus; ++dev)
        onBus = uvc_get_bus_number(*dev) == bus && uvc_get_device_address(*dev) == address;
    uvc_free_device_list(list, 1);
    return !onBus;
}

void LiveSourcePrivate::closeVanishedCamera()
{
    deviceGone = true;
    closerDone = false;
    closer = std::thread([this] {
        stopStream();
        stopRecorder();
        uvc_close(handle);
        handle = nullptr;
        unitId = -1;
        closerDone = true;
    });
}

bool LiveSourcePrivate::finishCloser()
{
    if (!closer.joinable())
        return true;
    if (!closerDone.load())
        return false;
    closer.join();
    releaseRecorder();
    return true;
}

bool LiveSourcePrivate::waitForCloser(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!finishCloser()) {
        if (waited.elapsed() > timeoutMs) {
            closer.detach();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

int LiveSourcePrivate::setControl(unsigned long selector, void* data, unsigned long length)
{
    if (!handle || unitId < 0 || deviceGone.load())
        return UVC_ERROR_NO_DEVICE;
    const int res = uvc_set_ctrl(handle, uint8_t(unitId), uint8_t(selector & 0xFF), data, int(length));
    if (res == UVC_ERROR_NO_DEVICE)
        deviceGone = true; // no more blocking requests to a camera that has gone
    return res;
}

int LiveSourcePrivate::getControl(unsigned long selector, void* data, unsigned long length)
{
    if (!handle || unitId < 0 || deviceGone.load())
        return UVC_ERROR_NO_DEVICE;
    const int res
        = uvc_get_ctrl(handle, uint8_t(unitId), uint8_t(selector & 0xFF), data, int(length), UVC_GET_CUR);
    if (res == UVC_ERROR_NO_DEVICE)
        deviceGone = true;
    return res;
}

bool LiveSourcePrivate::startStream(QSize size)
{
    if (!handle || deviceGone.load())
        return false;
    uvc_stream_ctrl_t control;
    uvc_error_t res = uvc_get_stream_ctrl_format_size(
        handle, &control, UVC_FRAME_FORMAT_MJPEG, size.width(), size.height(), framesPerSecond);
    if (res != UVC_SUCCESS) {
        qDebug("uvc_get_stream_ctrl_format_size() failed.\n");
        if (res == UVC_ERROR_NO_DEVICE)
            deviceGone = true;
        return false;
    }
    rgbFrame = uvc_allocate_frame(size_t(size.width()) * size_t(size.height()) * 3);
    res = uvc_start_streaming(handle, &control, libuvc_callback, this, 0);
    if (res != UVC_SUCCESS) {
        uvc_perror(res, "ERROR");
        if (res == UVC_ERROR_NO_DEVICE)
            deviceGone = true;
        uvc_free_frame(rgbFrame);
        rgbFrame = nullptr;
        return false;
    }
    streaming = true;
    return true;
}

void LiveSourcePrivate::stopStream()
{
    if (streaming)
        uvc_stop_streaming(handle); // returns once no frame callback runs
    streaming = false;
    flushBrokenFrameReport();
    if (rgbFrame)
        uvc_free_frame(rgbFrame);
    rgbFrame = nullptr;
}

void LiveSourcePrivate::setRecording(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    recording = on;
    offsetValid = false;
}

bool LiveSourcePrivate::isRecording()
{
    std::lock_guard<std::mutex> lock(mutex);
    return recording;
}

void LiveSourcePrivate::startRecorder(const QString& path, QSize size, int recordingSerial)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        offsetValid = false;
        serial = recordingSerial;
        writer = std::make_unique<MovieWriter>(path, size);
        QObject::connect(
            writer.get(), &MovieWriter::failed, owner,
            [this, recordingSerial](const QString& reason) { owner->writerFailed(recordingSerial, reason); },
            Qt::QueuedConnection);
    }
    microphone = std::make_unique<Microphone>();
    const QString device = Microphone::cameraDevice(bus, address);
    if (!device.isEmpty())
        microphone->setDevice(device);
    microphone->start([this](const qint16* samples, int frameCount, qint64 ptsUs) {
        captureCallback(samples, frameCount, ptsUs);
    });
}

void LiveSourcePrivate::stopRecorder()
{
    if (microphone)
        microphone->stop();
    std::lock_guard<std::mutex> lock(mutex);
    if (writer && writer->isWriting())
        writer->finishWriting();
    recording = false;
    offsetValid = false;
}

void LiveSourcePrivate::releaseRecorder()
{
    microphone.reset();
    std::lock_guard<std::mutex> lock(mutex);
    writer.reset();
}

bool LiveSourcePrivate::startWriterAt(qint64 ptsUs)
{
    if (writer->status() == MovieWriter::Status::Unknown && writer->startWriting()) {
        writer->startSession(ptsUs);
        sessionStartUs = ptsUs;
    }
    return writer->isWriting();
}

void LiveSourcePrivate::uvc_callback(uvc_frame_t* frame)
{
    const qint64 arrivalUs = nowUs();
    framesSeen.fetch_add(1);
    const auto* jpeg = static_cast<const uint8_t*>(frame->data);
    if (const char* defect = mjpegDefect(jpeg, frame->data_bytes, frame->width, frame->height)) {
        framesBroken.fetch_add(1);
        reportBrokenFrame(QStringLiteral("ERROR: %1").arg(QLatin1String(defect)), arrivalUs);
        return;
    }
    const uvc_error_t res = uvc_mjpeg2rgb(frame, rgbFrame);
    if (res != UVC_SUCCESS) {
        framesBroken.fetch_add(1);
        reportBrokenFrame(
            QStringLiteral("ERROR: %1 (%2)").arg(QLatin1String(uvc_strerror(res))).arg(int(res)), arrivalUs);
        return;
    }
    framesShown.fetch_add(1);
    if (pictureAnnounced.exchange(false))
        QMetaObject::invokeMethod(
            owner, [owner = owner] { owner->pictureArrived(); }, Qt::QueuedConnection);
    const int width = int(rgbFrame->width);
    const int height = int(rgbFrame->height);
    sink->imageCaptured(rgbFrame->data, width, height, false, false);
    if (!recording)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (!offsetValid || !writer)
        return; // shown, but the sound has not fixed the clock yet
    const qint64 ptsUs = arrivalUs + clockOffsetUs;
    if (startWriterAt(ptsUs) && ptsUs >= sessionStartUs)
        writer->appendVideoFrame(static_cast<const uchar*>(rgbFrame->data), width, height, width * 3, ptsUs);
}

LiveSourcePrivate::FrameCounts LiveSourcePrivate::takeFrameCounts()
{
    FrameCounts counts;
    const quint64 shown = framesShown.load();
    const quint64 broken = framesBroken.load();
    counts.shown = shown - shownAtLastCount;
    counts.broken = broken - brokenAtLastCount;
    shownAtLastCount = shown;
    brokenAtLastCount = broken;
    return counts;
}

void LiveSourcePrivate::reportBrokenFrame(const QString& line, qint64 nowUs)
{
    if (lastReportUs >= 0 && nowUs - lastReportUs < reportPeriodUs) {
        ++unreported;
        return;
    }
    if (unreported > 0)
        qDebug().noquote() << line << QStringLiteral("(%1 more broken frames before it)").arg(unreported);
    else
        qDebug().noquote() << line;
    lastReportUs = nowUs;
    unreported = 0;
}

void LiveSourcePrivate::flushBrokenFrameReport()
{
    if (unreported > 0)
        qDebug().noquote() << QStringLiteral("ERROR: %1 more broken frames").arg(unreported);
    lastReportUs = -1;
    unreported = 0;
}

void LiveSourcePrivate::captureCallback(const qint16* samples, int frameCount, qint64 ptsUs)
{
    if (audioHeld.load())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (!recording || !writer)
        return;
    if (!offsetValid) {
        clockOffsetUs = ptsUs - nowUs();
        offsetValid = true;
    }
    if (startWriterAt(ptsUs))
        writer->appendAudio(samples, frameCount, ptsUs);
}
