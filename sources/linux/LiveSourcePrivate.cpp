/*
 * Finds a USB camera through libuvc, opens it, turns its frames into RGB pictures for the sink
 * and, while recording, feeds them with microphone sound to a movie writer. findCamera() picks a
 * device, openCamera() opens it, initUVCControl() attaches the controls, and startStream() then
 * makes libuvc deliver frames to uvc_callback(). The first sound buffer of a recording fixes the
 * offset between the local clock and the sound's timestamps, so video is shown but not written
 * until captureCallback() has run. A camera that has left the bus is torn down on a separate
 * thread, which finishCloser() collects.
 */
#include "sources/linux/LiveSourcePrivate.h"

#include "media/Microphone.h"
#include "media/MovieWriter.h"
#include "sources/ICaptureCB.h"
#include "sources/LiveSource.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int cameraVendor = 0x04FC;
constexpr int cameraProduct = 0x6330;
constexpr int framesPerSecond = 30;
constexpr qint64 reportPeriodUs = 1000000;
// The integer division gives 333333, which is the value nearestInterval() aims at.
constexpr uint32_t wantedInterval = 10000000 / framesPerSecond; // 100 ns units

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

// Why an MJPEG frame must not be decoded into a width x height picture, or null. A frame cut short
// would decode "successfully" with its missing part grey, and one of another size would not fit
// the RGB frame, so both are caught before the decoder sees them.
const char* mjpegDefect(const uint8_t* data, size_t size, uint32_t width, uint32_t height)
{
    // The size test comes first because the reads below, and the marker walk from offset 2, need
    // those bytes to exist.
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return nullptr; // not a JPEG at all: the decoder says so
    // Entropy-coded data never holds FF D9, and cameras pad at most a little after the marker.
    const size_t tail = size < 64 ? size : 64;
    bool ended = false;
    // Only the last 64 bytes are searched: a frame of 100000 bytes is scanned from offset 99936.
    // The bound i + 1 < size keeps the second byte of the pair inside the buffer.
    for (size_t i = size - tail; i + 1 < size && !ended; ++i)
        ended = data[i] == 0xFF && data[i + 1] == 0xD9;
    if (!ended)
        return "truncated MJPEG frame (no end-of-image marker)";

    // The decoder skips junk between markers with a mere warning, so the header is walked here.
    const char* corrupt = "corrupt MJPEG frame header";
    size_t pos = 2;
    // Each step needs four bytes, the marker and its length field. Running out of data before a
    // frame header ends the loop and counts as corrupt.
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return corrupt;
        const uint8_t marker = data[pos + 1];
        // A marker may be preceded by extra FF fill bytes, so this moves on by one byte and looks
        // again.
        if (marker == 0xFF) {
            ++pos;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9)
            return corrupt; // no frame header before the scan
        // JPEG stores its numbers with the high byte first, whatever the byte order of the
        // machine.
        const size_t length = size_t(data[pos + 2]) << 8 | data[pos + 3];
        // C4, C8 and CC lie in the range of the frame headers but are not frame headers, so their
        // segments are stepped over like any other.
        const bool frameHeader
            = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frameHeader) {
            if (pos + 9 > size)
                return corrupt;
            // After the marker and length come one byte of sample precision, then height, then
            // width. Height bytes 02 D0 give 720.
            const uint32_t h = uint32_t(data[pos + 5]) << 8 | data[pos + 6];
            const uint32_t w = uint32_t(data[pos + 7]) << 8 | data[pos + 8];
            return w == width && h == height ? nullptr : "MJPEG frame size differs from the stream's";
        }
        // The length counts its own two bytes but not the marker's two. A segment at offset 2 with
        // length 16 is followed by the next marker at 20.
        pos += 2 + length;
    }
    return corrupt;
}

// Packs bus and address into one key for described, unusable and foundAt: bus 3, address 7 gives 3
// * 256 + 7 = 775. The address fits in the low eight bits, so two devices present together never
// share a key.
int position(uvc_device_t* device)
{
    return uvc_get_bus_number(device) << 8 | uvc_get_device_address(device);
}

// Compares the four-character code and then the fixed twelve-byte tail, so a GUID that merely
// starts with the same letters does not match. The code passed in must have at least four
// characters.
bool isGuid(const uint8_t* guid, const char* fourcc)
{
    static const uint8_t tail[12]
        = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
    return std::memcmp(guid, fourcc, 4) == 0 && std::memcmp(guid + 4, tail, 12) == 0;
}

// The offered interval nearest to 30 frames a second.
uint32_t nearestInterval(const uvc_frame_desc_t* frame)
{
    if (frame->intervals && frame->intervals[0]) {
        uint32_t best = frame->intervals[0];
        // The list ends with a zero. The differences are taken in 64 bits, since an unsigned
        // subtraction would wrap for intervals shorter than the wanted one. Of two equally near
        // intervals the first stays.
        for (const uint32_t* i = frame->intervals; *i; ++i) {
            if (std::llabs(qint64(*i) - wantedInterval) < std::llabs(qint64(best) - wantedInterval))
                best = *i;
        }
        return best;
    }
    // A continuous range: the wanted interval clamped into it, on its step.
    const uint32_t low = frame->dwMinFrameInterval;
    const uint32_t high = std::max(frame->dwMaxFrameInterval, low);
    const uint32_t step = std::max<uint32_t>(frame->dwFrameIntervalStep, 1);
    const uint32_t clamped = std::clamp(wantedInterval, low, high);
    // Rounds to the nearest step counted from low. With low 100000 and step 100000, 333333 becomes
    // 100000 + (233333 + 50000) / 100000 * 100000 = 300000.
    const uint32_t onStep = low + (clamped - low + step / 2) / step * step;
    // Rounding up can pass the end of the range: low 100000, step 150000 and high 360000 give
    // 400000, which is cut to 360000. A descriptor of zeros gives 0, replaced by the wanted
    // interval.
    return onStep ? std::min(onStep, high) : wantedInterval;
}

// libuvc takes a plain function, so the object travels in the user pointer that startStream()
// passes.
void libuvc_callback(uvc_frame* frame, void* user)
{
    static_cast<LiveSourcePrivate*>(user)->uvc_callback(frame);
}

} // namespace

LiveSourcePrivate::LiveSourcePrivate(LiveSource* owner, ICaptureCB* sink)
    : owner(owner)
    , sink(sink)
{
    // A failure leaves context null, and findCamera() and listCameras() then find nothing instead
    // of calling into libuvc.
    const uvc_error_t res = uvc_init(&context, nullptr);
    if (res != UVC_SUCCESS) {
        uvc_perror(res, "ERROR");
        context = nullptr;
    }
}

LiveSourcePrivate::~LiveSourcePrivate()
{
    // The worker goes first, because its requests use the device handle that uvc_exit() closes
    // below.
    worker.retire();
    if (camera)
        uvc_unref_device(camera);
    if (context)
        uvc_exit(context); // closes an open camera
}

bool LiveSourcePrivate::findCamera()
{
    if (!context)
        return false;
    // The device kept from an earlier search holds a reference, which must be given back before
    // the pointer is overwritten.
    if (camera) {
        uvc_unref_device(camera);
        camera = nullptr;
    }
    // Only a chosen camera or the absence of the document camera needs the whole bus.
    const QList<CameraInfo> present = preferred.isEmpty() ? QList<CameraInfo>() : listCameras();
    QString wanted;
    // An unusable mark belongs to a bus position, not to a key, so a preferred camera marked
    // unusable leaves wanted empty and the search falls back to the others.
    for (const CameraInfo& info : present) {
        if (info.key() == preferred && !unusable.contains(info.bus << 8 | info.address))
            wanted = info.key();
    }
    // uvc_find_device() hands over a device that already carries a reference, so none is added
    // here, unlike in the loop below.
    if (wanted.isEmpty()
        && uvc_find_device(context, &camera, cameraVendor, cameraProduct, nullptr) == UVC_SUCCESS) {
        foundAt = position(camera);
        return true;
    }
    camera = nullptr;
    uvc_device_t** list = nullptr;
    if (uvc_get_device_list(context, &list) != UVC_SUCCESS)
        return false;
    if (preferred.isEmpty())
        listCameras(); // forgets the cameras that have left, and their unusable mark
    for (uvc_device_t** dev = list; *dev && !camera; ++dev) {
        const int at = position(*dev);
        const CameraInfo info = describe(*dev);
        // With a preferred camera present only its key fits; otherwise any camera but the document
        // camera does, since that one was just looked for in vain.
        const bool fits = wanted.isEmpty() ? !info.isDocumentCamera() : info.key() == wanted;
        if (info.isValid() && fits && !unusable.contains(at)) {
            camera = *dev;
            // Freeing the list with 1 drops its reference on each device, so the chosen one needs
            // its own to outlive the list.
            uvc_ref_device(camera);
            foundAt = at;
        }
    }
    uvc_free_device_list(list, 1);
    return camera != nullptr;
}

// Answers from the cache while a device stays at its position, so repeated searches do not read
// its descriptor again. listCameras() removes entries of devices that have left; without that, a
// newcomer at the same position would inherit the old description.
CameraInfo LiveSourcePrivate::describe(uvc_device_t* device)
{
    const int at = position(device);
    const auto known = described.constFind(at);
    if (known != described.constEnd())
        return *known;
    CameraInfo info;
    uvc_device_descriptor_t* desc = nullptr;
    if (uvc_get_device_descriptor(device, &desc) != UVC_SUCCESS)
        return info; // not cached: asked again next time
    info.vendor = desc->idVendor;
    info.product = desc->idProduct;
    info.serial = QString::fromUtf8(desc->serialNumber ? desc->serialNumber : "");
    info.name = QString::fromUtf8(desc->product ? desc->product : "").trimmed();
    info.bus = uvc_get_bus_number(device);
    info.address = uvc_get_device_address(device);
    // The strings were copied into QStrings above, so the descriptor can go.
    uvc_free_device_descriptor(desc);
    described.insert(at, info);
    return info;
}

QList<CameraInfo> LiveSourcePrivate::listCameras()
{
    QList<CameraInfo> cameras;
    uvc_device_t** list = nullptr;
    if (!context || uvc_get_device_list(context, &list) != UVC_SUCCESS)
        return cameras;
    QSet<int> present;
    for (uvc_device_t** dev = list; *dev; ++dev) {
        // Every device on the bus counts as present, even one whose description is not valid, so
        // that its cache entry and unusable mark survive the clean-up below.
        present.insert(position(*dev));
        const CameraInfo info = describe(*dev);
        if (info.isValid())
            cameras.append(info);
    }
    uvc_free_device_list(list, 1);
    for (auto it = described.begin(); it != described.end();)
        it = present.contains(it.key()) ? std::next(it) : described.erase(it);
    unusable.intersect(present);
    return cameras;
}

// Opens the device that findCamera() kept. On each failure path handle is null again, which
// startStream() relies on to refuse.
LiveSourcePrivate::Opening LiveSourcePrivate::openCamera()
{
    if (!camera || uvc_open(camera, &handle) != UVC_SUCCESS) {
        handle = nullptr;
        return Opening::Failed;
    }
    // cameraVanished() later looks for exactly this bus and address, and startRecorder() uses them
    // to find the camera's own microphone.
    bus = uvc_get_bus_number(camera);
    address = uvc_get_device_address(camera);
    opened = describe(camera);
    deviceGone = false;
    // The frame counter runs on across cameras, so the present total becomes the baseline for
    // cameraVanished().
    framesAtLastCheck = framesSeen.load();
    if (!opened.isDocumentCamera() && !chooseFormat()) {
        uvc_close(handle);
        handle = nullptr;
        opened = CameraInfo();
        unusable.insert(bus << 8 | address);
        return Opening::Unusable;
    }
    return Opening::Opened;
}

// MJPEG first, since it is the cheapest to carry at large sizes, then YUYV, then NV12.
bool LiveSourcePrivate::chooseFormat()
{
    modes.clear();
    const uvc_format_desc_t* chosen = nullptr;
    Format chosenFormat = Format::Mjpeg;
    // Rank 3 stands for a format that cannot be shown. Since only a lower rank replaces the
    // choice, such formats are never taken, and of two formats of equal rank the first wins.
    int chosenRank = 3;
    for (const uvc_format_desc_t* f = uvc_get_format_descs(handle); f; f = f->next) {
        int rank = 3;
        Format kind = Format::Mjpeg;
        if (f->bDescriptorSubtype == UVC_VS_FORMAT_MJPEG) {
            rank = 0;
        } else if (f->bDescriptorSubtype == UVC_VS_FORMAT_UNCOMPRESSED && isGuid(f->guidFormat, "YUY2")) {
            rank = 1;
            kind = Format::Yuyv;
        } else if (f->bDescriptorSubtype == UVC_VS_FORMAT_UNCOMPRESSED && isGuid(f->guidFormat, "NV12")) {
            rank = 2;
            kind = Format::Nv12;
        }
        if (rank < chosenRank && f->frame_descs) {
            chosen = f;
            chosenFormat = kind;
            chosenRank = rank;
        }
    }
    if (!chosen)
        return false;
    format = chosenFormat;
    for (const uvc_frame_desc_t* frame = chosen->frame_descs; frame; frame = frame->next) {
        const QSize size(frame->wWidth, frame->wHeight);
        // Odd sizes cannot carry the chroma of YUYV or NV12 whole.
        if (size.isEmpty() || (format != Format::Mjpeg && (size.width() % 2 || size.height() % 2)))
            continue;
        modes.append({ size, chosen->bFormatIndex, frame->bFrameIndex, nearestInterval(frame) });
    }
    return !modes.isEmpty();
}

QList<QSize> LiveSourcePrivate::streamSizes() const
{
    QList<QSize> sizes;
    if (!opened.isDocumentCamera()) {
        for (const Mode& mode : modes)
            sizes.append(mode.size);
    }
    return sizes;
}

// Nearness is the difference in width plus that in height. Asked for 1600x1200, 1920x1080 (320 +
// 120 = 440) beats 1280x960 (320 + 240 = 560). On a tie the earlier mode stays.
QSize LiveSourcePrivate::fitSize(QSize size) const
{
    if (opened.isDocumentCamera() || modes.isEmpty())
        return size;
    const Mode* best = &modes.front();
    const auto distance = [size](QSize s) {
        return std::abs(s.width() - size.width()) + std::abs(s.height() - size.height());
    };
    for (const Mode& mode : modes) {
        if (distance(mode.size) < distance(best->size))
            best = &mode;
    }
    return best->size;
}

void LiveSourcePrivate::initUVCControl()
{
    // Reset first, so that a camera without the unit does not keep the number found on the
    // previous one.
    unitId = -1;
    for (const uvc_extension_unit_t* unit = uvc_get_extension_units(handle); unit; unit = unit->next) {
        if (std::memcmp(unit->guidExtensionCode, ISP_UVC_EXTENSION_UNIT_GUID, 16) == 0) {
            unitId = unit->bUnitID;
            break;
        }
    }
    // Attached even when no unit was found, because startStream() asks controls for the streaming
    // interface of any camera but the document camera.
    controls.attach(handle, unitId);
}

// Compares the frame count with that of the previous call and lists the bus only if no frame came
// in between, so a running stream costs one comparison. It must be called at intervals longer than
// a frame's, or a healthy stream looks stopped and the bus is listed needlessly. If the list
// cannot be read, the camera counts as still there.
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
    // Set before the thread starts, so that startStream() refuses from now on.
    deviceGone = true;
    closerDone = false;
    // No earlier closer may still be joinable here, since assigning over a joinable std::thread
    // ends the program. Inside, the order matters: whatever uses the handle is stopped before
    // uvc_close(), and closerDone comes last because it allows the join.
    closer = std::thread([this] {
        worker.retire(); // a request in flight ends by its timeout at the latest
        stopStream();
        stopRecorder();
        controls.detach();
        uvc_close(handle);
        handle = nullptr;
        unitId = -1;
        closerDone = true;
    });
}

// Never waits for a blocked device: it returns false until the thread has set its flag, so the
// join has next to nothing left to wait for. With no closer running it returns true at once. The
// recorder objects are released here and not in the closer, because they belong to the calling
// thread.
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

// Both run on the control worker; a camera found gone gets no more requests.
int LiveSourcePrivate::setControl(unsigned long selector, void* data, unsigned long length)
{
    if (unitId < 0)
        return UVC_ERROR_NO_DEVICE;
    // Only the low byte of the selector is sent, and length must fit in 16 bits, since the cast
    // keeps no more. The first argument tells writing (true) from reading (false).
    return controls.vendorTransfer(true, uint8_t(selector & 0xFF), data, uint16_t(length));
}

int LiveSourcePrivate::getControl(unsigned long selector, void* data, unsigned long length)
{
    if (unitId < 0)
        return UVC_ERROR_NO_DEVICE;
    return controls.vendorTransfer(false, uint8_t(selector & 0xFF), data, uint16_t(length));
}

bool LiveSourcePrivate::startStream(QSize size)
{
    if (!handle || deviceGone.load())
        return false;
    uvc_stream_ctrl_t control {};
    // Stays in force if no mode has exactly this size or no streaming interface is known, so the
    // check below then fails the start. Callers get a matching size from fitSize().
    uvc_error_t res = UVC_ERROR_INVALID_MODE;
    if (opened.isDocumentCamera()) {
        res = uvc_get_stream_ctrl_format_size(
            handle, &control, UVC_FRAME_FORMAT_MJPEG, size.width(), size.height(), framesPerSecond);
    } else {
        // Built from the descriptors rather than by libuvc, which has no name for NV12.
        for (const Mode& mode : modes) {
            if (mode.size != size || controls.streamingInterface() < 0)
                continue;
            control.bmHint = 1; // keep the frame interval
            control.bFormatIndex = mode.formatIndex;
            control.bFrameIndex = mode.frameIndex;
            control.dwFrameInterval = mode.interval;
            control.bInterfaceNumber = uint8_t(controls.streamingInterface());
            // The camera may adjust the proposal; what it agreed to is left in control, which is
            // then used to start the stream.
            res = uvc_probe_stream_ctrl(handle, &control);
            break;
        }
    }
    if (res != UVC_SUCCESS) {
        qDebug("uvc_get_stream_ctrl_format_size() failed.\n");
        if (res == UVC_ERROR_NO_DEVICE)
            deviceGone = true;
        return false;
    }
    // Three bytes per pixel, so 2764800 for 1280x720. It is allocated before streaming starts
    // because the first callback may come before uvc_start_streaming() returns.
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

// The stream must have stopped before the broken-frame counters are touched and rgbFrame is freed,
// as the callback uses both. Calling it again does nothing, since streaming and rgbFrame are
// already cleared.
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
    // Each recording waits for its own first sound buffer; an offset left from the last one would
    // put its pictures at wrong times.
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
        // The queued connection runs the handler on the owner's thread, wherever the writer
        // failed. The serial travels along so that the owner can tell a late failure of an earlier
        // recording from one of the current recording.
        QObject::connect(
            writer.get(), &MovieWriter::failed, owner,
            [this, recordingSerial](const QString& reason) { owner->writerFailed(recordingSerial, reason); },
            Qt::QueuedConnection);
    }
    microphone = std::make_unique<Microphone>();
    const QString device = Microphone::cameraDevice(bus, address);
    if (!device.isEmpty())
        microphone->setDevice(device);
    // Started after the lock is released and with the writer in place, since captureCallback()
    // takes the same mutex and drops sound while there is no writer.
    microphone->start([this](const qint16* samples, int frameCount, qint64 ptsUs) {
        captureCallback(samples, frameCount, ptsUs);
    });
}

void LiveSourcePrivate::stopRecorder()
{
    // Stopped before the mutex is taken: captureCallback() locks it too, so waiting for that
    // callback with the lock held would hang.
    if (microphone)
        microphone->stop();
    std::lock_guard<std::mutex> lock(mutex);
    // If neither sound nor picture ever started the writer, there is nothing to finish.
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

// Opens the movie at the first sample's time; later calls only report whether it is writing. The
// caller must hold the mutex and have checked that writer is not null.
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
    // Taken before decoding, so that the time spent on decoding does not shift the picture against
    // the sound.
    const qint64 arrivalUs = nowUs();
    // Counted before any check, so a camera that sends only broken frames is not mistaken by
    // cameraVanished() for one that has stopped.
    framesSeen.fetch_add(1);
    // Over a frozen picture a new frame changes nothing unless something over it did: it is
    // neither decoded nor delivered, but for a recording, which takes the held picture from every
    // frame. Its header is still checked, so that the feed is judged as before.
    const bool skipped = !recording && !sink->wantsFrame(false);
    if (format == Format::Mjpeg) {
        const auto* jpeg = static_cast<const uint8_t*>(frame->data);
        if (const char* defect = mjpegDefect(jpeg, frame->data_bytes, frame->width, frame->height)) {
            reportBrokenFrame(QStringLiteral("ERROR: %1").arg(QLatin1String(defect)), arrivalUs);
            return;
        }
        const uvc_error_t res = skipped ? UVC_SUCCESS : uvc_mjpeg2rgb(frame, rgbFrame);
        if (res != UVC_SUCCESS) {
            reportBrokenFrame(
                QStringLiteral("ERROR: %1 (%2)").arg(QLatin1String(uvc_strerror(res))).arg(int(res)),
                arrivalUs);
            return;
        }
    } else if (const char* defect = skipped ? nullptr : convert(frame)) {
        reportBrokenFrame(QStringLiteral("ERROR: %1").arg(QLatin1String(defect)), arrivalUs);
        return;
    }
    framesShown.fetch_add(1);
    // The exchange clears the flag in the same step as reading it, so one request brings one call.
    // The call is queued to run on the owner's thread.
    if (pictureAnnounced.exchange(false))
        QMetaObject::invokeMethod(
            owner, [owner = owner] { owner->pictureArrived(); }, Qt::QueuedConnection);
    if (skipped)
        return;
    const int width = int(rgbFrame->width);
    const int height = int(rgbFrame->height);
    // Called without the mutex, so a slow sink does not hold up the sound thread.
    sink->imageCaptured(rgbFrame->data, width, height, false, false);
    if (!recording)
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (!offsetValid || !writer)
        return; // shown, but the sound has not fixed the clock yet
    const qint64 ptsUs = arrivalUs + clockOffsetUs;
    // A frame that arrived before the first sound but was decoded after it gets a time before the
    // session start and is dropped. With the session at 5000000 and an offset of -100000000, an
    // arrival at 104990000 maps to 4990000 and is left out.
    if (startWriterAt(ptsUs) && ptsUs >= sessionStartUs)
        writer->appendVideoFrame(static_cast<const uchar*>(rgbFrame->data), width, height, width * 3, ptsUs);
}

const char* LiveSourcePrivate::convert(uvc_frame_t* frame)
{
    const int width = int(frame->width);
    const int height = int(frame->height);
    const size_t pixels = size_t(width) * size_t(height);
    // The output buffer was sized for the negotiated stream, so a larger frame would be written
    // past its end. A missing buffer is refused the same way.
    if (!rgbFrame || rgbFrame->data_bytes < pixels * 3)
        return "uncompressed frame larger than the stream's";
    auto* rgb = static_cast<uint8_t*>(rgbFrame->data);
    const auto* data = static_cast<const uint8_t*>(frame->data);
    if (format == Format::Nv12) {
        // NV12 takes 12 bits a pixel and YUYV 16, so 1280x720 needs 1382400 or 1843200 bytes. A
        // shorter frame would make the converter read past its data.
        if (frame->data_bytes < pixels * 3 / 2)
            return "NV12 frame cut short";
        YuvConverter::nv12ToRgb(data, width, height, rgb);
    } else {
        if (frame->data_bytes < pixels * 2)
            return "YUYV frame cut short";
        yuv.yuyvToRgb(data, width, height, rgb);
    }
    // uvc_callback() takes the picture's size from rgbFrame, so these fields must describe the
    // frame just converted.
    rgbFrame->width = frame->width;
    rgbFrame->height = frame->height;
    rgbFrame->step = size_t(width) * 3;
    rgbFrame->frame_format = UVC_FRAME_FORMAT_RGB;
    return nullptr;
}

// The totals are never reset; the difference to the last call is returned instead, so a frame
// counted meanwhile shows up next time. Totals of 120 and then 150 give 30.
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
    framesBroken.fetch_add(1);
    // At most one line per second: with a broken frame every 33333 microseconds, the first is
    // logged, the next 29 or so are only counted, and the following line tells their number. A
    // lastReportUs of -1 lets the first one through at once. The nowUs parameter hides the
    // function of that name.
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
    // The next stream's first broken frame is then logged at once, however soon it comes.
    lastReportUs = -1;
    unreported = 0;
}

void LiveSourcePrivate::captureCallback(const qint16* samples, int frameCount, qint64 ptsUs)
{
    // Held buffers are dropped before the offset is set, so the clock is fixed by the first buffer
    // let through.
    if (audioHeld.load())
        return;
    std::lock_guard<std::mutex> lock(mutex);
    if (!recording || !writer)
        return;
    if (!offsetValid) {
        // Maps the local clock onto the sound's: a buffer stamped 5000000 arriving at 105000000
        // gives -100000000, and a frame arriving at 105020000 is then written at 5020000. It stays
        // fixed for the whole recording.
        clockOffsetUs = ptsUs - nowUs();
        offsetValid = true;
    }
    if (startWriterAt(ptsUs))
        writer->appendAudio(samples, frameCount, ptsUs);
}
