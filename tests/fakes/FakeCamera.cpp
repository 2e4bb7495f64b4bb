/*
 * Simulates USB cameras in process: the extern "C" libuvc and libusb functions at the end answer
 * from up to four simulated cameras, which the FakeCamera methods set up and inspect. One State,
 * guarded mainly by its mutex, holds the cameras, the frame sources and the counters that both
 * sides work on. A camera has to be plugged before it can be found; from there the path is open,
 * negotiate and start, after which runStream() hands frames to the callback on its own thread
 * until the stream is stopped. Control requests go through libusb_control_transfer() to the stored
 * control and property values, and are logged.
 */
#include "FakeCamera.h"

#include <libusb.h>
#include <libuvc/libuvc.h>
#include <turbojpeg.h>

#include <QImage>
#include <QPainter>

#include <sys/time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The image chip's unit works in two steps: a property number is written to the first selector,
// then the value of that property is read or written through the second.
constexpr uint8_t addressSelector = 19;
constexpr uint8_t valueSelector = 20;
// These two ids must differ from the ids of a model's extension units, because
// libusb_control_transfer() routes a request by unit id and looks for the image chip's unit before
// it considers the standard ones.
constexpr uint8_t cameraTerminalId = 1;
constexpr uint8_t processingUnitId = 2;
constexpr uint8_t controlInterface = 0;
constexpr uint8_t streamingInterface = 1;
constexpr int maxCameras = 4;

using Control = FakeCamera::Control;

// Where each standard control sits: its unit, selector, payload size and bit in the unit's bmControls.
struct ControlSlot
{
    Control control;
    uint8_t unit;
    uint8_t selector;
    // A request must carry exactly this many bytes; standardTransfer() stalls on a different
    // length.
    int size;
    int bit;
    bool isSigned;
};

constexpr ControlSlot controlSlots[] = {
    { Control::AutoExposureMode, cameraTerminalId, 0x02, 1, 1, false },
    { Control::ExposureTime, cameraTerminalId, 0x04, 4, 3, false },
    { Control::Focus, cameraTerminalId, 0x06, 2, 5, false },
    { Control::Zoom, cameraTerminalId, 0x0B, 2, 9, false },
    { Control::FocusAuto, cameraTerminalId, 0x08, 1, 17, false },
    { Control::Brightness, processingUnitId, 0x02, 2, 0, true },
    { Control::PowerLineFrequency, processingUnitId, 0x05, 1, 10, false },
    { Control::WhiteBalanceTemperature, processingUnitId, 0x0A, 2, 6, false },
    { Control::WhiteBalanceTemperatureAuto, processingUnitId, 0x0B, 1, 12, false },
};

// Selectors are unique only within a unit: 0x02 is the exposure mode on the camera terminal but
// brightness on the processing unit, so both keys have to match. Null means that there is no such
// standard control.
const ControlSlot* slotAt(uint8_t unit, uint8_t selector)
{
    for (const ControlSlot& slot : controlSlots) {
        if (slot.unit == unit && slot.selector == selector)
            return &slot;
    }
    return nullptr;
}

// One running stream, owned by its device handle. The fields above the flag are filled in before
// the thread starts and stay unchanged after that, so the thread reads them without a lock.
struct Stream
{
    uvc_device_handle* handle = nullptr;
    uvc_frame_callback_t* callback = nullptr;
    void* user = nullptr;
    QSize size;
    FakeCamera::Format format = FakeCamera::Format::Mjpeg;
    // Cleared by stopStream() alone. Unplugging leaves it set: the thread then keeps turning but
    // delivers nothing, and the user of the handle still has to stop the stream.
    std::atomic<bool> running { true };
    std::mutex delivery; // held while a frame callback runs
    std::thread thread;
};

// One slot of the simulated bus. Model, address register and properties outlast an unplug and a
// new plug; reset() is what puts them back.
struct Camera
{
    FakeCamera::Model model;
    std::atomic<bool> plugged { false };
    std::atomic<int> generation { 0 }; // bumped by every plug, so a replugged camera is a new device
    uint8_t address = 1;
    // The property number that the next access through the value selector refers to; it stays
    // until another one is written.
    uint64_t addressRegister = 0;
    std::map<uint64_t, uint64_t> properties;
};

// Lock order: state.mutex before any Stream::delivery. A stream thread never takes state.mutex
// while it delivers, so unplug() can wait for deliveries while holding it.
struct State
{
    std::mutex mutex;
    std::array<Camera, maxCameras> cameras; // fixed, so that stream threads may read the atomics unlocked
    int cameraCount = 1;
    uint8_t nextAddress = 1;
    FakeCamera::UnplugPoint unplugPoint = FakeCamera::UnplugPoint::Never;
    // Counts callbacks that have returned, so a waiting test knows that the work inside the
    // callback is done as well.
    std::atomic<int> framesDelivered { 0 };
    // Shared by the streams of all cameras and read anew for each frame, so a change takes effect
    // while streaming. Zero or less turns pacing off.
    std::atomic<int> fps { 30 };
    bool openFails = false;
    QColor colour;
    QImage picture;
    // Raised with each change of the picture, so that a stream thread can compare a number instead
    // of an image to see whether its cached frame is out of date.
    int pictureSerial = 0;
    QList<QByteArray> queued;
    QList<QByteArray> cycle;
    QList<FakeCamera::Transfer> transfers;
    QList<QSize> negotiations;
    int openCount = 0;
    int openHandles = 0;
    int liveDevices = 0;
    int streamStarts = 0;
    // Borrowed pointers to the streams that device handles own. stopStream() takes a stream out
    // under the mutex before destroying it, so waitForDeliveries() cannot meet a dead one.
    std::vector<Stream*> streams;

    // A mutex apart from the main one lets uvc_perror() be called from inside a frame callback
    // without breaking the lock order above. Where both are needed, as in reset(), the main mutex
    // comes first.
    std::mutex errorMutex;
    QStringList errors;
};

// Built on first use, which C++ makes safe between threads, so the order in which static objects
// are initialised does not matter.
State& state()
{
    static State s;
    return s;
}

// Expects three bytes per pixel in RGB order. A null buffer makes TurboJPEG allocate the output,
// which is why it goes back through tjFree() after the copy. A failed compression gives a null
// array.
QByteArray encode(const QImage& rgb, int quality)
{
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // Passing bytesPerLine() matters because QImage pads rows to four bytes: at a width of 641 a
    // row holds 1923 bytes of pixels but takes 1924.
    const int rc = tjCompress2(tj, rgb.constBits(), rgb.width(), rgb.bytesPerLine(), rgb.height(), TJPF_RGB,
        &jpeg, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
    QByteArray out = rc == 0 ? QByteArray(reinterpret_cast<const char*>(jpeg), int(size)) : QByteArray();
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

// The white block covers the top left eighth in both directions, 160x90 at 1280x720, so a mirrored
// or rotated picture can be told from an upright one.
QImage patternImage(QSize size, const QColor& colour)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 8, size.height() / 8), Qt::white);
    painter.end();
    return image;
}

// BT.601 with video range, what UVC cameras send for YUY2 and NV12.
uint8_t lumaOf(QRgb p)
{
    // The three factors add up to 219, so black gives 16 and white gives 16 + 219 = 235; the sum
    // cannot leave the range of a byte.
    return uint8_t(std::lround(16 + (65.481 * qRed(p) + 128.553 * qGreen(p) + 24.966 * qBlue(p)) / 255));
}

// Takes the mean of four pixels before converting. The factors of each line cancel out for grey,
// which gives 128 for both; pure red gives u = 128 - 37.797, rounded to 90, and v = 128 + 112 =
// 240.
void chromaOf(QRgb a, QRgb b, QRgb c, QRgb d, uint8_t& u, uint8_t& v)
{
    const double r = (qRed(a) + qRed(b) + qRed(c) + qRed(d)) / 4.0;
    const double g = (qGreen(a) + qGreen(b) + qGreen(c) + qGreen(d)) / 4.0;
    const double bl = (qBlue(a) + qBlue(b) + qBlue(c) + qBlue(d)) / 4.0;
    u = uint8_t(std::lround(128 + (-37.797 * r - 74.203 * g + 112.0 * bl) / 255));
    v = uint8_t(std::lround(128 + (112.0 * r - 93.786 * g - 18.214 * bl) / 255));
}

QByteArray toYuyv(const QImage& image)
{
    // Two pixels share one chroma pair, so an odd last column is dropped: a width of 641 is packed
    // as 640 pixels in 1280 bytes per row.
    const int w = image.width() & ~1;
    QByteArray out(w * image.height() * 2, '\0');
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; x += 2) {
            uint8_t u = 0, v = 0;
            // The pair is passed twice, so the mean of four equals the mean of these two pixels;
            // YUYV shares chroma sideways but not between rows.
            chromaOf(row[x], row[x + 1], row[x], row[x + 1], u, v);
            *o++ = lumaOf(row[x]);
            *o++ = u;
            *o++ = lumaOf(row[x + 1]);
            *o++ = v;
        }
    }
    return out;
}

// Writes a full luma plane followed by one plane of interleaved U and V at half height. At 640x480
// that is 307200 + 153600 = 460800 bytes. Odd widths and heights are rounded down, because each
// chroma pair covers a 2x2 block.
QByteArray toNv12(const QImage& image)
{
    const int w = image.width() & ~1;
    const int h = image.height() & ~1;
    QByteArray out(w * h * 3 / 2, '\0');
    auto* luma = reinterpret_cast<uint8_t*>(out.data());
    uint8_t* chroma = luma + w * h;
    for (int y = 0; y < h; y += 2) {
        const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
        for (int x = 0; x < w; x += 2) {
            luma[y * w + x] = lumaOf(top[x]);
            luma[y * w + x + 1] = lumaOf(top[x + 1]);
            luma[(y + 1) * w + x] = lumaOf(bottom[x]);
            luma[(y + 1) * w + x + 1] = lumaOf(bottom[x + 1]);
            chromaOf(top[x], top[x + 1], bottom[x], bottom[x + 1], chroma[x], chroma[x + 1]);
        }
        // Two luma rows share one chroma row of w bytes, so this pointer moves on once per pass of
        // the outer loop.
        chroma += w;
    }
    return out;
}

// Both converters read rows as QRgb, so the conversion to 32 bits per pixel has to come first.
// Formats other than Yuyv come out as NV12; MJPEG is encoded elsewhere and does not pass through
// here.
QByteArray rawFrame(FakeCamera::Format format, const QImage& picture)
{
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    return format == FakeCamera::Format::Yuyv ? toYuyv(rgb) : toNv12(rgb);
}

bool gone(const uvc_device* dev);

} // namespace

struct uvc_context
{
    // The handles still open in this context, so that uvc_exit() can close those the caller left
    // behind.
    std::vector<uvc_device_handle*> open;
};

struct libusb_device
{
    uvc_device* owner = nullptr;
};

// One found device, not the camera itself: each search makes a new object, with the reference
// count starting at one for the finder. It notes the camera's slot and generation, from which
// gone() tells whether it still stands for what is plugged in.
struct uvc_device
{
    uvc_context* context = nullptr;
    int refs = 1;
    int camera = 0;
    int generation = 0;
    uint8_t bus = 1;
    uint8_t address = 0;
    // Embedded, so the pointer from libusb_get_device() is valid for as long as the device object
    // and needs no release of its own.
    libusb_device usb;
};

struct libusb_device_handle
{
    uvc_device_handle* owner = nullptr;
};

// What uvc_open() hands out. The descriptors point into the vectors of this same object, so it
// must not be copied, and the vectors must not be resized once buildDescriptors() has linked them.
struct uvc_device_handle
{
    uvc_context* context = nullptr;
    uvc_device* device = nullptr;
    std::vector<uvc_extension_unit_t> units;
    uvc_input_terminal_t terminal {};
    uvc_processing_unit_t processing {};
    std::vector<uvc_format_desc_t> formats;
    std::vector<std::vector<uvc_frame_desc_t>> frames;
    std::vector<std::vector<uint32_t>> intervals; // one zero-terminated list per frame, formats in turn
    // Formats and units are looked up in this copy, so changing them on the camera affects later
    // opens only. Control values are not: requests work on the live camera's model.
    FakeCamera::Model model; // as it was at open
    std::unique_ptr<Stream> stream;
    libusb_device_handle usb;
};

namespace {

Camera& cameraOf(const uvc_device* dev)
{
    return state().cameras[size_t(dev->camera)];
}

// True for an unplugged camera and also for one that was plugged in again since the device was
// found. A device found at generation 1 stays gone when the camera returns as generation 2. It
// reads atomics only, so stream threads may call it without state.mutex.
bool gone(const uvc_device* dev)
{
    const Camera& camera = cameraOf(dev);
    return !camera.plugged.load() || dev->generation != camera.generation.load();
}

// Call with state.mutex held. The caller gets the first reference and gives it back through
// releaseDevice(), directly or by way of libuvc's functions.
uvc_device* newDevice(uvc_context* ctx, int camera)
{
    State& s = state();
    auto* dev = new uvc_device;
    dev->context = ctx;
    dev->camera = camera;
    dev->generation = s.cameras[size_t(camera)].generation.load();
    dev->address = s.cameras[size_t(camera)].address;
    dev->usb.owner = dev;
    ++s.liveDevices;
    return dev;
}

// Takes state.mutex itself, so it must not be called while that is held; the mutex is not
// recursive.
void releaseDevice(uvc_device* dev)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (--dev->refs == 0) {
        --s.liveDevices;
        delete dev;
    }
}

// Set only while this thread is inside a frame callback. Being thread-local, it reads as zero on
// other threads and needs no lock.
thread_local qint64 deliveryStart = 0;

// The body of a stream's thread. Each round waits for the next frame time, picks the data under
// state.mutex, lets go of that, and only then takes the delivery lock for the callback. Converting
// and encoding happen between the two locks, so slow work holds up neither tests nor unplugging.
void runStream(Stream* stream)
{
    State& s = state();
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    QColor cachedColour;
    int cachedPicture = -1;
    QByteArray cachedFrame;
    std::vector<uint8_t> buffer;
    uint32_t sequence = 0;
    int cycleIndex = 0;
    const bool mjpeg = stream->format == FakeCamera::Format::Mjpeg;
    while (stream->running.load()) {
        const int fps = s.fps.load();
        if (fps > 0) {
            // Adding to the planned time rather than to the current one keeps the rate from
            // drifting: at 30 frames per second the steps are 33333 microseconds, however long the
            // callback took.
            next += std::chrono::microseconds(1000000 / fps);
            const auto now = Clock::now();
            // A thread that is more than 100 ms behind starts afresh from now; without this it
            // would send a burst of frames without pause to catch up.
            if (next < now - std::chrono::milliseconds(100))
                next = now;
            std::this_thread::sleep_until(next);
        }
        QByteArray data;
        QColor colour;
        QImage picture;
        int pictureSerial = 0;
        bool chosen = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            // Queued frames go first and are used up, one each; then the cycle repeats. Both hold
            // finished JPEG data, so streams in the raw formats pass them by and send generated
            // pictures.
            chosen = mjpeg && (!s.queued.isEmpty() || !s.cycle.isEmpty());
            if (chosen && !s.queued.isEmpty())
                data = s.queued.takeFirst();
            else if (chosen)
                data = s.cycle[cycleIndex++ % s.cycle.size()];
            colour = s.colour;
            pictureSerial = s.pictureSerial;
            // The picture is fetched only when its serial is new to this thread.
            if (pictureSerial != cachedPicture)
                picture = s.picture;
        }
        if (!chosen) {
            // A generated frame is kept while colour and picture stay as they are, so steady
            // streaming does not encode again for every frame. The null test covers the first
            // round, and tries again after a failed encode.
            if (cachedFrame.isNull() || colour != cachedColour || pictureSerial != cachedPicture) {
                const QImage shown = picture.isNull()
                    ? patternImage(stream->size, colour)
                    : picture.scaled(stream->size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
                cachedFrame = mjpeg ? encode(shown.convertToFormat(QImage::Format_RGB888), 85)
                                    : rawFrame(stream->format, shown);
                cachedColour = colour;
                cachedPicture = pictureSerial;
            }
            data = cachedFrame;
        }
        // The callback gets a plain copy of its own, not the shared bytes of a QByteArray. The
        // buffer is used again for the next frame, so a callback that wants to keep the data has
        // to copy it before it returns.
        buffer.assign(data.constBegin(), data.constEnd());

        // The test must follow the lock. unplug() marks the camera as gone before it takes this
        // same lock, so either it waits for the callback to finish or the thread sees the mark
        // here and skips the frame.
        std::lock_guard<std::mutex> lock(stream->delivery);
        if (!stream->running.load() || gone(stream->handle->device))
            continue;
        uvc_frame_t frame {};
        frame.data = buffer.data();
        frame.data_bytes = buffer.size();
        frame.width = uint32_t(stream->size.width());
        frame.height = uint32_t(stream->size.height());
        switch (stream->format) {
        case FakeCamera::Format::Mjpeg:
            frame.frame_format = UVC_FRAME_FORMAT_MJPEG;
            break;
        case FakeCamera::Format::Yuyv:
            frame.frame_format = UVC_FRAME_FORMAT_YUYV;
            // Bytes per row: two per pixel for YUYV. For NV12 it is one per pixel, the pitch of
            // the luma plane, and MJPEG leaves it at zero because compressed data has no rows.
            frame.step = frame.width * 2;
            break;
        case FakeCamera::Format::Nv12:
            frame.frame_format = UVC_FRAME_FORMAT_UNKNOWN; // this libuvc has no name for NV12
            frame.step = frame.width;
            break;
        }
        // Counts only frames that reach the callback, starting at 1 for each stream; a skipped
        // round leaves no gap.
        frame.sequence = ++sequence;
        gettimeofday(&frame.capture_time, nullptr);
        frame.source = stream->handle;
        frame.library_owns_data = 1;
        deliveryStart
            = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
        stream->callback(&frame, stream->user);
        deliveryStart = 0;
        s.framesDelivered.fetch_add(1);
    }
}

// Call with state.mutex held and the camera already marked as unplugged. Taking and at once
// releasing each delivery lock waits out a running callback; later rounds see the mark, so no
// callback for that camera runs after this returns.
void waitForDeliveries(State& s, int camera)
{
    for (Stream* stream : s.streams) {
        if (stream->handle->device->camera == camera)
            std::lock_guard<std::mutex> wait(stream->delivery);
    }
}

// With state.mutex held: whether the camera goes away now, inside a call of this kind.
void unplugInside(State& s, FakeCamera::UnplugPoint point, int camera)
{
    if (s.unplugPoint != point)
        return;
    // Works once: the point is cleared before the camera goes, so a test that plugs it in again
    // can repeat the same call without losing it a second time.
    s.unplugPoint = FakeCamera::UnplugPoint::Never;
    s.cameras[size_t(camera)].plugged.store(false);
    waitForDeliveries(s, camera);
}

// Does nothing when no stream runs, so uvc_close() can call it in any case. Do not call it from
// the frame callback, where the thread would be joining itself.
void stopStream(uvc_device_handle* devh)
{
    State& s = state();
    Stream* stream = devh->stream.get();
    if (!stream)
        return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        // This comes before the stream leaves the list, so that waitForDeliveries() also waits for
        // the stream that is being stopped.
        unplugInside(s, FakeCamera::UnplugPoint::StreamStop, devh->device->camera);
        s.streams.erase(std::find(s.streams.begin(), s.streams.end(), stream));
    }
    stream->running.store(false);
    // Joined with state.mutex released, because the thread takes that mutex in each round and
    // could otherwise never reach the end of its loop.
    stream->thread.join();
    devh->stream.reset();
}

// UVC counts frame intervals in units of 100 ns: 30 frames per second gives 333333 and 15 gives
// 666666, both cut down to whole units. The rate must not be zero.
uint32_t frameInterval(int rate)
{
    return uint32_t(10000000 / rate);
}

// Fills the handle's vectors from its copy of the model and links them the way libuvc does: the
// first element's prev is the last element, and the last one's next is null. Each vector gets its
// final size before addresses into it are taken, since growing it later would leave the links
// dangling.
void buildDescriptors(uvc_device_handle* handle)
{
    const FakeCamera::Model& model = handle->model;
    handle->units.resize(size_t(model.units.size()));
    for (int i = 0; i < model.units.size(); ++i) {
        uvc_extension_unit_t& u = handle->units[size_t(i)];
        u.bUnitID = model.units[i].id;
        // Copies 16 bytes whatever the array's length, so a unit's guid must hold at least that
        // many.
        std::memcpy(u.guidExtensionCode, model.units[i].guid.constData(), 16);
        u.bmControls = 0x180000; // controls 19 and 20
        u.prev = i == 0 ? &handle->units.back() : &handle->units[size_t(i) - 1];
        u.next = i + 1 < model.units.size() ? &handle->units[size_t(i) + 1] : nullptr;
    }

    handle->terminal.bTerminalID = cameraTerminalId;
    handle->terminal.wTerminalType = UVC_ITT_CAMERA;
    // A list of a single element: its prev points to itself and its next stays null.
    handle->terminal.prev = &handle->terminal;
    handle->processing.bUnitID = processingUnitId;
    handle->processing.bSourceID = cameraTerminalId;
    handle->processing.prev = &handle->processing;
    for (const ControlSlot& slot : controlSlots) {
        if (!model.controls.contains(slot.control))
            continue;
        if (slot.unit == cameraTerminalId)
            handle->terminal.bmControls |= uint64_t(1) << slot.bit;
        else
            handle->processing.bmControls |= uint64_t(1) << slot.bit;
    }

    const size_t count = size_t(model.formats.size());
    handle->formats.resize(count);
    handle->frames.resize(count);
    // The first pass only allocates. It adds one interval list per frame, format by format; the
    // second pass walks the same order with a running index. With two formats of three and two
    // sizes, the second format's lists are numbers 3 and 4.
    for (size_t f = 0; f < count; ++f) {
        const FakeCamera::StreamFormat& format = model.formats[int(f)];
        std::vector<uvc_frame_desc_t>& frames = handle->frames[f];
        frames.resize(size_t(format.sizes.size()));
        for (size_t i = 0; i < frames.size(); ++i) {
            std::vector<uint32_t> intervals;
            for (int rate : format.rates)
                intervals.push_back(frameInterval(rate));
            intervals.push_back(0);
            handle->intervals.push_back(intervals);
        }
    }
    size_t intervalList = 0;
    for (size_t f = 0; f < count; ++f) {
        const FakeCamera::StreamFormat& format = model.formats[int(f)];
        uvc_format_desc_t& desc = handle->formats[f];
        desc = uvc_format_desc_t {};
        // UVC numbers formats and frames from 1, so these indices are one above the position in
        // the model; the negotiation functions take the one off again.
        desc.bFormatIndex = uint8_t(f + 1);
        desc.prev = f == 0 ? &handle->formats.back() : &handle->formats[f - 1];
        desc.next = f + 1 < count ? &handle->formats[f + 1] : nullptr;
        static const uint8_t guidTail[12]
            = { 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71 };
        if (format.format == FakeCamera::Format::Mjpeg) {
            desc.bDescriptorSubtype = UVC_VS_FORMAT_MJPEG;
            std::memcpy(desc.fourccFormat, "MJPG", 4);
        } else {
            desc.bDescriptorSubtype = UVC_VS_FORMAT_UNCOMPRESSED;
            // The format's GUID begins with its four-character code, and the fixed tail fills the
            // remaining twelve bytes.
            std::memcpy(desc.guidFormat, format.format == FakeCamera::Format::Yuyv ? "YUY2" : "NV12", 4);
            std::memcpy(desc.guidFormat + 4, guidTail, 12);
            desc.bBitsPerPixel = format.format == FakeCamera::Format::Yuyv ? 16 : 12;
        }
        std::vector<uvc_frame_desc_t>& frames = handle->frames[f];
        desc.bNumFrameDescriptors = uint8_t(frames.size());
        desc.bDefaultFrameIndex = 1;
        desc.frame_descs = frames.empty() ? nullptr : frames.data();
        for (size_t i = 0; i < frames.size(); ++i) {
            uvc_frame_desc_t& frame = frames[i];
            frame = uvc_frame_desc_t {};
            frame.parent = &desc;
            frame.prev = i == 0 ? &frames.back() : &frames[i - 1];
            frame.next = i + 1 < frames.size() ? &frames[i + 1] : nullptr;
            frame.bDescriptorSubtype
                = format.format == FakeCamera::Format::Mjpeg ? UVC_VS_FRAME_MJPEG : UVC_VS_FRAME_UNCOMPRESSED;
            frame.bFrameIndex = uint8_t(i + 1);
            frame.wWidth = uint16_t(format.sizes[int(i)].width());
            frame.wHeight = uint16_t(format.sizes[int(i)].height());
            std::vector<uint32_t>& intervals = handle->intervals[intervalList++];
            // The number of discrete intervals, without the closing zero: the rates 30 and 15 make
            // a list of three entries and a count of 2. The first rate of the model becomes the
            // default.
            frame.bFrameIntervalType = uint8_t(intervals.size() - 1);
            frame.dwDefaultFrameInterval = intervals.front();
            frame.intervals = intervals.data();
        }
    }
}

// Reads the value with the low byte first, as USB sends it. For a signed control the bytes C0 FF
// make 0xFFC0, which the cast to 16 bits turns into -64; without the cast it would read as 65472.
int32_t decode(const uint8_t* data, const ControlSlot& slot)
{
    uint32_t raw = 0;
    for (int i = 0; i < slot.size; ++i)
        raw |= uint32_t(data[i]) << (8 * i);
    if (slot.isSigned && slot.size == 2)
        return int16_t(raw);
    return int32_t(raw);
}

// The reverse of decode(). Going through an unsigned type makes the shifts well defined for
// negative values: -64 in two bytes becomes C0 FF.
void encodeValue(int32_t value, uint8_t* data, const ControlSlot& slot)
{
    for (int i = 0; i < slot.size; ++i)
        data[i] = uint8_t(uint32_t(value) >> (8 * i));
}

// With state.mutex held: a standard control request; the result as libusb gives it.
int standardTransfer(
    Camera& camera, bool set, int request, uint8_t unit, uint8_t selector, uint8_t* data, int len)
{
    const ControlSlot* slot = slotAt(unit, selector);
    if (!slot || !camera.model.controls.contains(slot->control) || len != slot->size)
        return LIBUSB_ERROR_PIPE;
    FakeCamera::Range& range = camera.model.controls[slot->control];
    if (set) {
        const int32_t value = decode(data, *slot);
        // For the exposure mode, step is a bitmap of the modes on offer, and the value must be a
        // single one of its bits. With a step of 0x09 the values 1 and 8 pass, while 0, 2 and 9
        // are refused. Other controls are checked against their limits only, not against the step.
        const bool valid = slot->control == Control::AutoExposureMode
            ? (value & (value - 1)) == 0 && (value & range.step) != 0
            : value >= range.min && value <= range.max;
        if (!valid)
            return LIBUSB_ERROR_PIPE;
        range.value = value;
        return len;
    }
    int32_t value = 0;
    switch (request) {
    case UVC_GET_CUR:
        value = range.value;
        break;
    case UVC_GET_MIN:
        value = range.min;
        break;
    case UVC_GET_MAX:
        value = range.max;
        break;
    case UVC_GET_RES:
        value = range.step;
        break;
    case UVC_GET_DEF:
        value = range.def;
        break;
    default:
        return LIBUSB_ERROR_PIPE;
    }
    encodeValue(value, data, *slot);
    return len;
}

// With state.mutex held: a request to the image chip's unit.
int propertyTransfer(Camera& camera, bool set, int request, uint8_t selector, uint8_t* data, int len)
{
    if (len != 8 || (selector != addressSelector && selector != valueSelector)
        || (!set && request != UVC_GET_CUR))
        return LIBUSB_ERROR_PIPE; // the device stalls requests it does not know
    uint64_t value = 0;
    if (set) {
        std::memcpy(&value, data, 8);
        if (selector == addressSelector)
            camera.addressRegister = value;
        else
            camera.properties[camera.addressRegister] = value;
    } else {
        value = selector == addressSelector ? camera.addressRegister
                                            : camera.properties[camera.addressRegister];
        std::memcpy(data, &value, 8);
    }
    return len;
}

} // namespace

// The 32 hex digits make the 16 bytes that mark the image chip's unit; libusb_control_transfer()
// compares a unit's guid with them to decide where a request goes.
const QByteArray FakeCamera::ispGuid = QByteArray::fromHex("82066163"
                                                           "7050AB49"
                                                           "B8CCB385"
                                                           "5E8D221D");

// The model that reset() gives to camera 0. Two extension units are present and only the second
// carries ispGuid, so code under test has to search by guid instead of taking the first unit.
FakeCamera::Model FakeCamera::documentCamera()
{
    Model model;
    model.name = QStringLiteral("Document Camera");
    model.units = { { 3, QByteArray(16, '\x11') }, { 6, ispGuid } };
    model.formats = { { Format::Mjpeg, { QSize(1024, 768), QSize(1280, 720), QSize(1920, 1080) }, { 30 } } };
    return model;
}

// A single format in two sizes and two rates, with standard controls whose limits
// standardTransfer() enforces. Choosing the format here lets a test run the same camera as MJPEG,
// YUYV or NV12.
FakeCamera::Model FakeCamera::webcam(Format format, const QString& name, const QString& serial)
{
    Model model;
    model.vendor = 0x1D6B;
    model.product = 0x0102;
    model.name = name;
    model.serial = serial;
    model.formats = { { format, { QSize(640, 480), QSize(1280, 720) }, { 30, 15 } } };
    model.controls = {
        { Control::AutoExposureMode, { 0, 0, 0x09, 8, 8 } },
        { Control::ExposureTime, { 3, 2047, 1, 250, 250 } },
        { Control::Focus, { 0, 250, 5, 0, 0 } },
        { Control::FocusAuto, { 0, 1, 1, 1, 1 } },
        { Control::Zoom, { 100, 500, 1, 100, 100 } },
        { Control::Brightness, { -64, 64, 1, 0, 0 } },
        { Control::PowerLineFrequency, { 0, 2, 1, 1, 1 } },
        { Control::WhiteBalanceTemperature, { 2800, 6500, 10, 4600, 4600 } },
        { Control::WhiteBalanceTemperatureAuto, { 0, 1, 1, 1, 1 } },
    };
    return model;
}

// Puts the cameras, the frame sources and the logs back to a known start. Counts of open handles
// and live devices are kept, since they describe objects that still exist, and so are generations
// and addresses, so that devices found earlier remain gone.
void FakeCamera::reset()
{
    State& s = state();
    // Comes before the lock because unplug() takes the same mutex.
    for (int i = 0; i < maxCameras; ++i)
        unplug(i);
    std::lock_guard<std::mutex> lock(s.mutex);
    for (Camera& camera : s.cameras) {
        camera.model = Model();
        camera.addressRegister = 0;
        camera.properties.clear();
    }
    s.cameras[0].model = documentCamera();
    s.cameraCount = 1;
    s.openFails = false;
    s.unplugPoint = FakeCamera::UnplugPoint::Never;
    s.fps = 30;
    s.colour = QColor(128, 128, 128);
    s.picture = QImage();
    // Raised rather than set to zero, so that a stream still running sees a change and drops its
    // cached picture.
    ++s.pictureSerial;
    s.queued.clear();
    s.cycle.clear();
    s.transfers.clear();
    s.negotiations.clear();
    s.openCount = 0;
    s.streamStarts = 0;
    s.framesDelivered = 0;
    std::lock_guard<std::mutex> errorLock(s.errorMutex);
    s.errors.clear();
}

// Acts on camera 0 only. Handles that are already open keep the formats and units they were opened
// with.
void FakeCamera::setModel(const Model& model)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cameras[0].model = model;
}

// Returns the index by which the other methods name the camera. Adding does not plug it in; that
// takes a call to plug(). A fifth camera aborts the test program.
int FakeCamera::addCamera(const Model& model)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.cameraCount == maxCameras)
        abort();
    s.cameras[size_t(s.cameraCount)].model = model;
    return s.cameraCount++;
}

void FakeCamera::plug(int camera)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    Camera& c = s.cameras[size_t(camera)];
    if (c.plugged.load())
        return;
    // The new address and generation are stored before the plugged flag. A stream thread that
    // reads the flag as set without a lock therefore also sees the new generation, and does not
    // take an old device for the new one.
    c.address = ++s.nextAddress;
    c.generation.fetch_add(1);
    c.plugged.store(true);
}

// When this returns, no callback for the camera is running and none will start until it is plugged
// in and opened anew. It must not be called from a frame callback, which holds the lock that is
// waited for here.
void FakeCamera::unplug(int camera)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.cameras[size_t(camera)].plugged.store(false);
    waitForDeliveries(s, camera);
}

// Arms one unplug inside the next libuvc call of the given kind, whichever camera that call is
// for.
void FakeCamera::unplugAt(UnplugPoint point)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.unplugPoint = point;
}

bool FakeCamera::plugged(int camera)
{
    return state().cameras[size_t(camera)].plugged.load();
}

void FakeCamera::setOpenFails(bool fails)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().openFails = fails;
}

// Replaces all formats of camera 0 with a single MJPEG format at 30 frames per second, effective
// from the next open.
void FakeCamera::setSizes(const QList<QSize>& sizes)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cameras[0].model.formats = { { Format::Mjpeg, sizes, { 30 } } };
}

void FakeCamera::setUnits(const QList<Unit>& units)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cameras[0].model.units = units;
}

// Sets the real pace of delivery, whatever interval was negotiated. With zero, frames follow each
// other as fast as the callback returns.
void FakeCamera::setFrameRate(int framesPerSecond)
{
    state().fps.store(framesPerSecond);
}

void FakeCamera::setColor(const QColor& colour)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().colour = colour;
}

void FakeCamera::setPicture(const QImage& picture)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().picture = picture;
    ++state().pictureSerial;
}

// The cycle goes round for as long as it is set; an empty list brings back the generated picture.
// Each stream keeps its own place in it.
void FakeCamera::setFrames(const QList<QByteArray>& frames)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cycle = frames;
}

// Adds to what is already waiting. Queued frames interrupt the cycle, which then goes on where it
// stopped.
void FakeCamera::queueFrames(const QList<QByteArray>& frames)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().queued.append(frames);
}

QByteArray FakeCamera::pattern(QSize size, const QColor& colour, int quality)
{
    return encode(patternImage(size, colour), quality);
}

QByteArray FakeCamera::jpeg(const QImage& image, int quality)
{
    return encode(image.convertToFormat(QImage::Format_RGB888), quality);
}

void FakeCamera::setProperty(uint64_t property, uint64_t value)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cameras[0].properties[property] = value;
}

uint64_t FakeCamera::property(uint64_t property)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().cameras[0].properties[property];
}

int FakeCamera::control(Control control, int camera)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().cameras[size_t(camera)].model.controls.value(control).value;
}

// Changes the value as if the camera had done so by itself: no range check, and nothing is added
// to the transfer log.
void FakeCamera::setControl(Control control, int value, int camera)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cameras[size_t(camera)].model.controls[control].value = value;
}

QList<FakeCamera::Transfer> FakeCamera::transfers()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().transfers;
}

void FakeCamera::clearTransfers()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().transfers.clear();
}

int FakeCamera::openCount()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().openCount;
}

int FakeCamera::openHandles()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().openHandles;
}

// Device objects that still hold a reference. A count above zero after the code under test has
// shut down shows that one was not released.
int FakeCamera::liveDevices()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().liveDevices;
}

QList<QSize> FakeCamera::negotiations()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().negotiations;
}

int FakeCamera::streamStarts()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().streamStarts;
}

// Stays true after an unplug until the stream is stopped or its handle closed, because the stream
// is still registered.
bool FakeCamera::streaming()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return !state().streams.empty();
}

// Meaningful only when called from within the frame callback, on the stream's thread; it then
// gives the steady clock's time just before the callback was entered. Elsewhere it returns zero.
qint64 FakeCamera::deliveryStartedNs()
{
    return deliveryStart;
}

int FakeCamera::framesDelivered()
{
    return state().framesDelivered.load();
}

QStringList FakeCamera::errors()
{
    std::lock_guard<std::mutex> lock(state().errorMutex);
    return state().errors;
}

// The libuvc and libusb functions the live source calls, over the simulated cameras.
extern "C" {

uvc_error_t uvc_init(uvc_context_t** ctx, struct libusb_context*)
{
    *ctx = new uvc_context;
    return UVC_SUCCESS;
}

// Closes the handles that are still open, the newest first. The lock covers only the look at the
// list, since uvc_close() takes the same mutex and removes the handle itself, which is what ends
// the loop.
void uvc_exit(uvc_context_t* ctx)
{
    for (;;) {
        uvc_device_handle* devh = nullptr;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            if (ctx->open.empty())
                break;
            devh = ctx->open.back();
        }
        uvc_close(devh);
    }
    delete ctx;
}

// Gives the first plugged camera, in index order, with these ids. A null serial number matches any
// camera. The caller owns one reference to the result.
uvc_error_t uvc_find_device(uvc_context_t* ctx, uvc_device_t** dev, int vid, int pid, const char* sn)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (int i = 0; i < s.cameraCount; ++i) {
        const Camera& camera = s.cameras[size_t(i)];
        if (camera.plugged.load() && camera.model.vendor == vid && camera.model.product == pid
            && (!sn || camera.model.serial == QLatin1String(sn))) {
            *dev = newDevice(ctx, i);
            return UVC_SUCCESS;
        }
    }
    return UVC_ERROR_NO_DEVICE;
}

uvc_error_t uvc_get_device_list(uvc_context_t* ctx, uvc_device_t*** list)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // One slot more than there can be cameras, zeroed by calloc, so the list ends in a null
    // pointer even with all four plugged in. uvc_free_device_list() relies on that end mark and on
    // the memory coming from calloc.
    auto** devices = static_cast<uvc_device_t**>(calloc(size_t(maxCameras + 1), sizeof(uvc_device_t*)));
    int count = 0;
    for (int i = 0; i < s.cameraCount; ++i) {
        if (s.cameras[size_t(i)].plugged.load())
            devices[count++] = newDevice(ctx, i);
    }
    *list = devices;
    return UVC_SUCCESS;
}

// Without unref_devices only the array goes, and the references stay with the caller.
void uvc_free_device_list(uvc_device_t** list, uint8_t unref_devices)
{
    for (uvc_device_t** dev = list; unref_devices && *dev; ++dev)
        releaseDevice(*dev);
    free(list);
}

uvc_error_t uvc_get_device_descriptor(uvc_device_t* dev, uvc_device_descriptor_t** desc)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (gone(dev))
        return UVC_ERROR_NO_DEVICE;
    const FakeCamera::Model& model = cameraOf(dev).model;
    // Zeroed memory leaves fields that are not set, such as the manufacturer, as null. The strings
    // are copies, so the descriptor stays valid when the model changes, and
    // uvc_free_device_descriptor() can free them.
    auto* d = static_cast<uvc_device_descriptor_t*>(calloc(1, sizeof(uvc_device_descriptor_t)));
    d->idVendor = model.vendor;
    d->idProduct = model.product;
    d->bcdUVC = 0x0100;
    d->serialNumber = model.serial.isEmpty() ? nullptr : strdup(model.serial.toUtf8().constData());
    d->product = model.name.isEmpty() ? nullptr : strdup(model.name.toUtf8().constData());
    *desc = d;
    return UVC_SUCCESS;
}

void uvc_free_device_descriptor(uvc_device_descriptor_t* desc)
{
    free(const_cast<char*>(desc->serialNumber));
    free(const_cast<char*>(desc->manufacturer));
    free(const_cast<char*>(desc->product));
    free(desc);
}

uint8_t uvc_get_bus_number(uvc_device_t* dev)
{
    return dev->bus;
}

uint8_t uvc_get_device_address(uvc_device_t* dev)
{
    return dev->address;
}

void uvc_ref_device(uvc_device_t* dev)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    ++dev->refs;
}

void uvc_unref_device(uvc_device_t* dev)
{
    releaseDevice(dev);
}

// A failure leaves the output pointer and the counters untouched. On success the handle takes a
// reference of its own, so the caller may release the device while the handle is still open.
uvc_error_t uvc_open(uvc_device_t* dev, uvc_device_handle_t** devh)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (gone(dev))
        return UVC_ERROR_NO_DEVICE;
    if (s.openFails)
        return UVC_ERROR_ACCESS;
    auto* handle = new uvc_device_handle;
    handle->context = dev->context;
    handle->context->open.push_back(handle);
    handle->device = dev;
    handle->usb.owner = handle;
    handle->model = cameraOf(dev).model;
    ++dev->refs;
    buildDescriptors(handle);
    // The first counts opens since the last reset and only rises; the second is the number open
    // now and falls in uvc_close().
    ++s.openCount;
    ++s.openHandles;
    *devh = handle;
    return UVC_SUCCESS;
}

void uvc_close(uvc_device_handle_t* devh)
{
    // The thread must have ended before anything else goes, because it uses the handle and its
    // device until then.
    stopStream(devh);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& open = devh->context->open;
        open.erase(std::find(open.begin(), open.end(), devh));
        --state().openHandles;
    }
    // Outside the block above, since releaseDevice() locks state.mutex itself.
    releaseDevice(devh->device);
    delete devh;
}

const uvc_extension_unit_t* uvc_get_extension_units(uvc_device_handle_t* devh)
{
    return devh->units.empty() ? nullptr : devh->units.data();
}

const uvc_input_terminal_t* uvc_get_camera_terminal(uvc_device_handle_t* devh)
{
    return &devh->terminal;
}

const uvc_processing_unit_t* uvc_get_processing_units(uvc_device_handle_t* devh)
{
    return &devh->processing;
}

const uvc_format_desc_t* uvc_get_format_descs(uvc_device_handle_t* devh)
{
    return devh->formats.empty() ? nullptr : devh->formats.data();
}

uvc_error_t uvc_get_stream_ctrl_format_size(uvc_device_handle_t* devh, uvc_stream_ctrl_t* ctrl,
    enum uvc_frame_format format, int width, int height, int fps)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Logged before the checks, so that attempts refused or cut short by an unplug show up as
    // well.
    s.negotiations.append(QSize(width, height));
    unplugInside(s, FakeCamera::UnplugPoint::Negotiation, devh->device->camera);
    if (gone(devh->device))
        return UVC_ERROR_NO_DEVICE;
    const QList<FakeCamera::StreamFormat>& formats = devh->model.formats;
    for (int f = 0; f < formats.size(); ++f) {
        // Only MJPEG and YUYV can be asked for by name here. An NV12 format never matches and has
        // to be negotiated by its indices through uvc_probe_stream_ctrl().
        const bool matches
            = (format == UVC_FRAME_FORMAT_MJPEG && formats[f].format == FakeCamera::Format::Mjpeg)
            || (format == UVC_FRAME_FORMAT_YUYV && formats[f].format == FakeCamera::Format::Yuyv);
        const int index = formats[f].sizes.indexOf(QSize(width, height));
        if (!matches || index < 0 || !formats[f].rates.contains(fps))
            continue;
        *ctrl = uvc_stream_ctrl_t {};
        ctrl->bmHint = 1;
        ctrl->bFormatIndex = uint8_t(f + 1);
        ctrl->bFrameIndex = uint8_t(index + 1);
        ctrl->dwFrameInterval = frameInterval(fps);
        // Two bytes per pixel, 1843200 for 1280x720, for compressed formats too.
        ctrl->dwMaxVideoFrameSize = uint32_t(width * height * 2);
        ctrl->bInterfaceNumber = streamingInterface;
        return UVC_SUCCESS;
    }
    return UVC_ERROR_INVALID_MODE;
}

uvc_error_t uvc_probe_stream_ctrl(uvc_device_handle_t* devh, uvc_stream_ctrl_t* ctrl)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    const QList<FakeCamera::StreamFormat>& formats = devh->model.formats;
    // Range checks come first because the indices count from 1 and are used to look up the lists
    // below. An unknown pair is refused and leaves no entry in the log.
    const bool known = ctrl->bFormatIndex >= 1 && ctrl->bFormatIndex <= formats.size()
        && ctrl->bFrameIndex >= 1 && ctrl->bFrameIndex <= formats[ctrl->bFormatIndex - 1].sizes.size();
    if (known)
        s.negotiations.append(formats[ctrl->bFormatIndex - 1].sizes[ctrl->bFrameIndex - 1]);
    unplugInside(s, FakeCamera::UnplugPoint::Negotiation, devh->device->camera);
    if (gone(devh->device))
        return UVC_ERROR_NO_DEVICE;
    if (!known || ctrl->bInterfaceNumber != streamingInterface)
        return UVC_ERROR_INVALID_MODE;
    bool rateOffered = false;
    // The interval has to equal the one frameInterval() gives: 333333 is accepted for 30 frames
    // per second, 333334 is not.
    for (int rate : formats[ctrl->bFormatIndex - 1].rates)
        rateOffered = rateOffered || frameInterval(rate) == ctrl->dwFrameInterval;
    if (!rateOffered)
        return UVC_ERROR_INVALID_MODE;
    const QSize size = formats[ctrl->bFormatIndex - 1].sizes[ctrl->bFrameIndex - 1];
    ctrl->dwMaxVideoFrameSize = uint32_t(size.width() * size.height() * 2);
    return UVC_SUCCESS;
}

uvc_error_t uvc_start_streaming(
    uvc_device_handle_t* devh, uvc_stream_ctrl_t* ctrl, uvc_frame_callback_t* cb, void* user_ptr, uint8_t)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    unplugInside(s, FakeCamera::UnplugPoint::StreamStart, devh->device->camera);
    if (gone(devh->device))
        return UVC_ERROR_NO_DEVICE;
    if (devh->stream)
        return UVC_ERROR_BUSY;
    const QList<FakeCamera::StreamFormat>& formats = devh->model.formats;
    if (ctrl->bFormatIndex < 1 || ctrl->bFormatIndex > formats.size() || ctrl->bFrameIndex < 1
        || ctrl->bFrameIndex > formats[ctrl->bFormatIndex - 1].sizes.size())
        return UVC_ERROR_INVALID_MODE;
    // The stream is complete and registered before its thread starts. state.mutex is still held at
    // that point, so the thread cannot pick its first frame until this function has returned.
    devh->stream = std::make_unique<Stream>();
    Stream* stream = devh->stream.get();
    stream->handle = devh;
    stream->callback = cb;
    stream->user = user_ptr;
    stream->format = formats[ctrl->bFormatIndex - 1].format;
    stream->size = formats[ctrl->bFormatIndex - 1].sizes[ctrl->bFrameIndex - 1];
    s.streams.push_back(stream);
    ++s.streamStarts;
    stream->thread = std::thread(runStream, stream);
    return UVC_SUCCESS;
}

void uvc_stop_streaming(uvc_device_handle_t* devh)
{
    stopStream(devh);
}

libusb_device_handle* uvc_get_libusb_handle(uvc_device_handle_t* devh)
{
    return &devh->usb;
}

libusb_device* libusb_get_device(libusb_device_handle* dev_handle)
{
    return &dev_handle->owner->device->usb;
}

// The video control interface, then one video streaming interface.
int libusb_get_active_config_descriptor(libusb_device*, struct libusb_config_descriptor** config)
{
    struct Config
    {
        libusb_config_descriptor config {};
        libusb_interface interfaces[2] {};
        libusb_interface_descriptor settings[2] {};
    };
    // One allocation holds the descriptor and the arrays it points to, so they live and go
    // together.
    auto* c = new Config;
    for (uint8_t i = 0; i < 2; ++i) {
        c->settings[i].bInterfaceNumber = i == 0 ? controlInterface : streamingInterface;
        c->settings[i].bInterfaceClass = 14;
        c->settings[i].bInterfaceSubClass = i == 0 ? 1 : 2;
        c->interfaces[i].altsetting = &c->settings[i];
        c->interfaces[i].num_altsetting = 1;
    }
    c->config.bNumInterfaces = 2;
    c->config.interface = c->interfaces;
    static_assert(offsetof(Config, config) == 0, "the config is freed through its first member");
    *config = &c->config;
    return LIBUSB_SUCCESS;
}

void libusb_free_config_descriptor(struct libusb_config_descriptor* config)
{
    struct Config
    {
        libusb_config_descriptor config;
        libusb_interface interfaces[2];
        libusb_interface_descriptor settings[2];
    };
    delete reinterpret_cast<Config*>(config);
}

int libusb_control_transfer(libusb_device_handle* dev_handle, uint8_t request_type, uint8_t bRequest,
    uint16_t wValue, uint16_t wIndex, unsigned char* data, uint16_t wLength, unsigned int timeout)
{
    State& s = state();
    uvc_device_handle* devh = dev_handle->owner;
    // A request counts as a write only with both the host-to-device type for an interface and the
    // set code. The log then shows request 0 and the bytes sent; a read gets its bytes in the log
    // only if it succeeds.
    const bool set = request_type == 0x21 && bRequest == UVC_SET_CUR;
    FakeCamera::Transfer t;
    t.set = set;
    t.request = set ? 0 : bRequest;
    // UVC packs two numbers into each field: wIndex holds the unit above the interface, wValue the
    // selector in its high byte. A wIndex of 0x0200 and a wValue of 0x0200 mean selector 2 of unit
    // 2 on interface 0, which is brightness.
    t.unit = uint8_t(wIndex >> 8);
    t.selector = uint8_t(wValue >> 8);
    t.camera = devh->device->camera;
    if (set)
        t.data = QByteArray(reinterpret_cast<const char*>(data), wLength);
    bool silent = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        Camera& camera = cameraOf(devh->device);
        bool isp = false;
        for (const FakeCamera::Unit& u : devh->model.units)
            isp = isp || (u.id == t.unit && u.guid == FakeCamera::ispGuid);
        // The order of the tests is the order of precedence: a missing device hides everything
        // else, then silence, then a malformed request. Only after these does the unit decide who
        // answers.
        if (gone(devh->device)) {
            t.result = LIBUSB_ERROR_NO_DEVICE;
        } else if (!camera.model.answers) {
            t.result = LIBUSB_ERROR_TIMEOUT;
            silent = true;
        } else if ((wIndex & 0xFF) != controlInterface || (request_type != 0x21 && request_type != 0xA1)) {
            t.result = LIBUSB_ERROR_PIPE;
        } else if (isp) {
            t.result = propertyTransfer(camera, set, bRequest, t.selector, data, wLength);
        } else if (t.unit == cameraTerminalId || t.unit == processingUnitId) {
            t.result = standardTransfer(camera, set, bRequest, t.unit, t.selector, data, wLength);
        } else {
            t.result = LIBUSB_ERROR_PIPE;
        }
        if (!set && t.result > 0)
            t.data = QByteArray(reinterpret_cast<const char*>(data), t.result);
        s.transfers.append(t);
    }
    // The wait happens after the lock is released, so streams and other calls go on while this
    // request hangs.
    if (silent) // a request with no timeout would wait for ever; ten seconds show it
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout ? timeout : 10000));
    return t.result;
}

uvc_frame_t* uvc_allocate_frame(size_t data_bytes)
{
    auto* frame = static_cast<uvc_frame_t*>(calloc(1, sizeof(uvc_frame_t)));
    frame->library_owns_data = 1;
    // With a size of zero the data pointer stays null; uvc_mjpeg2rgb() allocates the buffer later,
    // as the frame is marked as owning its data.
    if (data_bytes > 0) {
        frame->data = malloc(data_bytes);
        frame->data_bytes = data_bytes;
    }
    return frame;
}

// Frees the pixels only if the frame owns them; a buffer lent by the caller is left alone.
void uvc_free_frame(uvc_frame_t* frame)
{
    if (frame->library_owns_data)
        free(frame->data);
    free(frame);
}

// Decodes for real, like libuvc's own (libjpeg warnings such as a premature end still count as
// success), but never writes past the output buffer.
uvc_error_t uvc_mjpeg2rgb(uvc_frame_t* in, uvc_frame_t* out)
{
    if (in->frame_format != UVC_FRAME_FORMAT_MJPEG)
        return UVC_ERROR_INVALID_PARAM;
    const size_t needed = size_t(in->width) * in->height * 3;
    // Sized from the frame's stated width and height: 1280x720 needs 2764800 bytes. A buffer that
    // is too small is replaced only if the frame owns it; a borrowed one gives an error, and a
    // larger one is used again as it is.
    if (out->data_bytes < needed) {
        if (!out->library_owns_data)
            return UVC_ERROR_NO_MEM;
        free(out->data);
        out->data = malloc(needed);
        out->data_bytes = needed;
    }
    out->width = in->width;
    out->height = in->height;
    out->frame_format = UVC_FRAME_FORMAT_RGB;
    out->step = size_t(in->width) * 3;
    out->sequence = in->sequence;
    out->capture_time = in->capture_time;
    out->source = in->source;

    tjhandle tj = tjInitDecompress();
    auto* jpeg = static_cast<unsigned char*>(in->data);
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    uvc_error_t result = UVC_ERROR_OTHER;
    // The JPEG's own header may disagree with the frame. A smaller picture is accepted and lands
    // in the top left corner, as rows are spaced by the frame's step; a larger one would overrun
    // the buffer and is refused.
    if (tjDecompressHeader3(tj, jpeg, in->data_bytes, &width, &height, &subsampling, &colourspace) == 0
        && uint32_t(width) <= in->width && uint32_t(height) <= in->height) {
        const int rc = tjDecompress2(tj, jpeg, in->data_bytes, static_cast<unsigned char*>(out->data), width,
            int(out->step), height, TJPF_RGB, TJFLAG_FASTDCT);
        // The error code has to be read before the decompressor is destroyed.
        if (rc == 0 || tjGetErrorCode(tj) == TJERR_WARNING)
            result = UVC_SUCCESS;
    }
    tjDestroy(tj);
    return result;
}

const char* uvc_strerror(uvc_error_t err)
{
    switch (err) {
    case UVC_SUCCESS:
        return "Success";
    case UVC_ERROR_IO:
        return "Input/output error";
    case UVC_ERROR_INVALID_PARAM:
        return "Invalid parameter";
    case UVC_ERROR_ACCESS:
        return "Access denied";
    case UVC_ERROR_NO_DEVICE:
        return "No such device";
    case UVC_ERROR_NOT_FOUND:
        return "Not found";
    case UVC_ERROR_BUSY:
        return "Busy";
    case UVC_ERROR_TIMEOUT:
        return "Timeout";
    case UVC_ERROR_PIPE:
        return "Pipe error";
    case UVC_ERROR_NO_MEM:
        return "Insufficient memory";
    case UVC_ERROR_INVALID_MODE:
        return "Invalid mode";
    default:
        return "Unknown error";
    }
}

// Prints the message like libuvc and also keeps it for FakeCamera::errors(), so a test can check
// what was reported. An access error from "open" gives "open: Access denied" with the numeric code
// in brackets.
void uvc_perror(uvc_error_t err, const char* msg)
{
    const QString line
        = QStringLiteral("%1: %2 (%3)").arg(QString::fromUtf8(msg), uvc_strerror(err)).arg(int(err));
    fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::lock_guard<std::mutex> lock(state().errorMutex);
    state().errors.append(line);
}

} // extern "C"
