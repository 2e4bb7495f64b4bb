#include "FakeCamera.h"

#include <libuvc/libuvc.h>
#include <turbojpeg.h>

#include <QImage>
#include <QPainter>

#include <sys/time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int cameraVendor = 0x04FC;
constexpr int cameraProduct = 0x6330;
constexpr uint8_t addressSelector = 19;
constexpr uint8_t valueSelector = 20;

struct Stream
{
    uvc_device_handle* handle = nullptr;
    uvc_frame_callback_t* callback = nullptr;
    void* user = nullptr;
    QSize size;
    std::atomic<bool> running { true };
    std::mutex delivery; // held while a frame callback runs
    std::thread thread;
};

// Lock order: state.mutex before any Stream::delivery. A stream thread never takes state.mutex
// while it delivers, so unplug() can wait for deliveries while holding it.
struct State
{
    std::mutex mutex;
    std::atomic<bool> plugged { false };
    FakeCamera::UnplugPoint unplugPoint = FakeCamera::UnplugPoint::Never;
    std::atomic<int> generation { 0 }; // bumped by every plug, so a replugged camera is a new device
    std::atomic<int> framesDelivered { 0 };
    std::atomic<int> fps { 30 };
    uint8_t busAddress = 1;
    bool openFails = false;
    QList<QSize> sizes;
    QList<FakeCamera::Unit> units;
    QColor colour;
    QList<QByteArray> queued;
    QList<QByteArray> cycle;
    uint64_t addressRegister = 0;
    std::map<uint64_t, uint64_t> properties;
    QList<FakeCamera::Transfer> transfers;
    QList<QSize> negotiations;
    int openCount = 0;
    int openHandles = 0;
    int liveDevices = 0;
    int streamStarts = 0;
    std::vector<Stream*> streams;

    std::mutex errorMutex;
    QStringList errors;
};

State& state()
{
    static State s;
    return s;
}

QByteArray encode(const QImage& rgb, int quality)
{
    tjhandle tj = tjInitCompress();
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    const int rc = tjCompress2(tj, rgb.constBits(), rgb.width(), rgb.bytesPerLine(), rgb.height(), TJPF_RGB,
        &jpeg, &size, TJSAMP_420, quality, TJFLAG_FASTDCT);
    QByteArray out = rc == 0 ? QByteArray(reinterpret_cast<const char*>(jpeg), int(size)) : QByteArray();
    tjFree(jpeg);
    tjDestroy(tj);
    return out;
}

bool gone(const uvc_device* dev);

} // namespace

struct uvc_context
{
    std::vector<uvc_device_handle*> open;
};

struct uvc_device
{
    uvc_context* context = nullptr;
    int refs = 1;
    int generation = 0;
    uint8_t bus = 1;
    uint8_t address = 0;
};

struct uvc_device_handle
{
    uvc_context* context = nullptr;
    uvc_device* device = nullptr;
    std::vector<uvc_extension_unit_t> units;
    std::unique_ptr<Stream> stream;
};

namespace {

bool gone(const uvc_device* dev)
{
    State& s = state();
    return !s.plugged.load() || dev->generation != s.generation.load();
}

uvc_device* newDevice(uvc_context* ctx)
{
    State& s = state();
    auto* dev = new uvc_device;
    dev->context = ctx;
    dev->generation = s.generation.load();
    dev->address = s.busAddress;
    ++s.liveDevices;
    return dev;
}

void releaseDevice(uvc_device* dev)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (--dev->refs == 0) {
        --s.liveDevices;
        delete dev;
    }
}

void runStream(Stream* stream)
{
    State& s = state();
    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    QColor cachedColour;
    QByteArray cachedPattern;
    std::vector<uint8_t> buffer;
    uint32_t sequence = 0;
    int cycleIndex = 0;
    while (stream->running.load()) {
        const int fps = s.fps.load();
        if (fps > 0) {
            next += std::chrono::microseconds(1000000 / fps);
            const auto now = Clock::now();
            if (next < now - std::chrono::milliseconds(100))
                next = now;
            std::this_thread::sleep_until(next);
        }
        QByteArray jpeg;
        QColor colour;
        bool chosen = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            chosen = !s.queued.isEmpty() || !s.cycle.isEmpty();
            if (!s.queued.isEmpty())
                jpeg = s.queued.takeFirst();
            else if (!s.cycle.isEmpty())
                jpeg = s.cycle[cycleIndex++ % s.cycle.size()];
            colour = s.colour;
        }
        if (!chosen) {
            if (cachedPattern.isNull() || colour != cachedColour) {
                cachedPattern = FakeCamera::pattern(stream->size, colour);
                cachedColour = colour;
            }
            jpeg = cachedPattern;
        }
        buffer.assign(jpeg.constBegin(), jpeg.constEnd());

        std::lock_guard<std::mutex> lock(stream->delivery);
        if (!stream->running.load() || gone(stream->handle->device))
            continue;
        uvc_frame_t frame {};
        frame.data = buffer.data();
        frame.data_bytes = buffer.size();
        frame.width = uint32_t(stream->size.width());
        frame.height = uint32_t(stream->size.height());
        frame.frame_format = UVC_FRAME_FORMAT_MJPEG;
        frame.sequence = ++sequence;
        gettimeofday(&frame.capture_time, nullptr);
        frame.source = stream->handle;
        frame.library_owns_data = 1;
        stream->callback(&frame, stream->user);
        s.framesDelivered.fetch_add(1);
    }
}

// With state.mutex held: whether the camera goes away now, inside a call of this kind.
void unplugInside(State& s, FakeCamera::UnplugPoint point)
{
    if (s.unplugPoint != point)
        return;
    s.unplugPoint = FakeCamera::UnplugPoint::Never;
    s.plugged.store(false);
    for (Stream* stream : s.streams)
        std::lock_guard<std::mutex> wait(stream->delivery);
}

void stopStream(uvc_device_handle* devh)
{
    State& s = state();
    Stream* stream = devh->stream.get();
    if (!stream)
        return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        unplugInside(s, FakeCamera::UnplugPoint::StreamStop);
        s.streams.erase(std::find(s.streams.begin(), s.streams.end(), stream));
    }
    stream->running.store(false);
    stream->thread.join();
    devh->stream.reset();
}

int transfer(
    uvc_device_handle* devh, bool set, int request, uint8_t unit, uint8_t selector, void* data, int len)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    FakeCamera::Transfer t;
    t.set = set;
    t.request = request;
    t.unit = unit;
    t.selector = selector;
    if (set)
        t.data = QByteArray(static_cast<const char*>(data), len);

    bool isp = false;
    for (const FakeCamera::Unit& u : s.units)
        isp = isp || (u.id == unit && u.guid == FakeCamera::ispGuid);
    if (gone(devh->device)) {
        t.result = UVC_ERROR_NO_DEVICE;
    } else if (!isp || len != 8 || (selector != addressSelector && selector != valueSelector)
        || (!set && request != UVC_GET_CUR)) {
        t.result = UVC_ERROR_PIPE; // the device stalls requests it does not know
    } else {
        uint64_t value = 0;
        if (set) {
            std::memcpy(&value, data, 8);
            if (selector == addressSelector)
                s.addressRegister = value;
            else
                s.properties[s.addressRegister] = value;
        } else {
            value = selector == addressSelector ? s.addressRegister : s.properties[s.addressRegister];
            std::memcpy(data, &value, 8);
            t.data = QByteArray(static_cast<const char*>(data), 8);
        }
        t.result = len;
    }
    s.transfers.append(t);
    return t.result;
}

} // namespace

const QByteArray FakeCamera::ispGuid = QByteArray::fromHex("82066163"
                                                           "7050AB49"
                                                           "B8CCB385"
                                                           "5E8D221D");

void FakeCamera::reset()
{
    unplug();
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.openFails = false;
    s.unplugPoint = FakeCamera::UnplugPoint::Never;
    s.sizes = { QSize(1024, 768), QSize(1280, 720), QSize(1920, 1080) };
    s.units = { { 3, QByteArray(16, '\x11') }, { 6, ispGuid } };
    s.fps = 30;
    s.colour = QColor(128, 128, 128);
    s.queued.clear();
    s.cycle.clear();
    s.addressRegister = 0;
    s.properties.clear();
    s.transfers.clear();
    s.negotiations.clear();
    s.openCount = 0;
    s.streamStarts = 0;
    s.framesDelivered = 0;
    std::lock_guard<std::mutex> errorLock(s.errorMutex);
    s.errors.clear();
}

void FakeCamera::plug()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.plugged.load())
        return;
    ++s.busAddress;
    s.generation.fetch_add(1);
    s.plugged.store(true);
}

void FakeCamera::unplug()
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.plugged.store(false);
    for (Stream* stream : s.streams)
        std::lock_guard<std::mutex> wait(stream->delivery);
}

void FakeCamera::unplugAt(UnplugPoint point)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.unplugPoint = point;
}

bool FakeCamera::plugged()
{
    return state().plugged.load();
}

void FakeCamera::setOpenFails(bool fails)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().openFails = fails;
}

void FakeCamera::setSizes(const QList<QSize>& sizes)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().sizes = sizes;
}

void FakeCamera::setUnits(const QList<Unit>& units)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().units = units;
}

void FakeCamera::setFrameRate(int framesPerSecond)
{
    state().fps.store(framesPerSecond);
}

void FakeCamera::setColor(const QColor& colour)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().colour = colour;
}

void FakeCamera::setFrames(const QList<QByteArray>& frames)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().cycle = frames;
}

void FakeCamera::queueFrames(const QList<QByteArray>& frames)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().queued.append(frames);
}

QByteArray FakeCamera::pattern(QSize size, const QColor& colour, int quality)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width() / 8, size.height() / 8), Qt::white);
    painter.end();
    return encode(image, quality);
}

QByteArray FakeCamera::jpeg(const QImage& image, int quality)
{
    return encode(image.convertToFormat(QImage::Format_RGB888), quality);
}

void FakeCamera::setProperty(uint64_t property, uint64_t value)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    state().properties[property] = value;
}

uint64_t FakeCamera::property(uint64_t property)
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().properties[property];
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

bool FakeCamera::streaming()
{
    std::lock_guard<std::mutex> lock(state().mutex);
    return !state().streams.empty();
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

// The libuvc functions the live source calls, over the simulated camera.
extern "C" {

uvc_error_t uvc_init(uvc_context_t** ctx, struct libusb_context*)
{
    *ctx = new uvc_context;
    return UVC_SUCCESS;
}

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

uvc_error_t uvc_find_device(uvc_context_t* ctx, uvc_device_t** dev, int vid, int pid, const char*)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.plugged.load() || vid != cameraVendor || pid != cameraProduct)
        return UVC_ERROR_NO_DEVICE;
    *dev = newDevice(ctx);
    return UVC_SUCCESS;
}

uvc_error_t uvc_get_device_list(uvc_context_t* ctx, uvc_device_t*** list)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto** devices = static_cast<uvc_device_t**>(calloc(2, sizeof(uvc_device_t*)));
    if (s.plugged.load())
        devices[0] = newDevice(ctx);
    *list = devices;
    return UVC_SUCCESS;
}

void uvc_free_device_list(uvc_device_t** list, uint8_t unref_devices)
{
    for (uvc_device_t** dev = list; unref_devices && *dev; ++dev)
        releaseDevice(*dev);
    free(list);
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
    ++dev->refs;
    handle->units.resize(size_t(s.units.size()));
    for (int i = 0; i < s.units.size(); ++i) {
        uvc_extension_unit_t& u = handle->units[size_t(i)];
        u.bUnitID = s.units[i].id;
        std::memcpy(u.guidExtensionCode, s.units[i].guid.constData(), 16);
        u.bmControls = 0x180000; // controls 19 and 20
        u.prev = i == 0 ? &handle->units.back() : &handle->units[size_t(i) - 1];
        u.next = i + 1 < s.units.size() ? &handle->units[size_t(i) + 1] : nullptr;
    }
    ++s.openCount;
    ++s.openHandles;
    *devh = handle;
    return UVC_SUCCESS;
}

void uvc_close(uvc_device_handle_t* devh)
{
    stopStream(devh);
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        auto& open = devh->context->open;
        open.erase(std::find(open.begin(), open.end(), devh));
        --state().openHandles;
    }
    releaseDevice(devh->device);
    delete devh;
}

const uvc_extension_unit_t* uvc_get_extension_units(uvc_device_handle_t* devh)
{
    return devh->units.empty() ? nullptr : devh->units.data();
}

uvc_error_t uvc_get_stream_ctrl_format_size(uvc_device_handle_t* devh, uvc_stream_ctrl_t* ctrl,
    enum uvc_frame_format format, int width, int height, int fps)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.negotiations.append(QSize(width, height));
    unplugInside(s, FakeCamera::UnplugPoint::Negotiation);
    if (gone(devh->device))
        return UVC_ERROR_NO_DEVICE;
    const int index = s.sizes.indexOf(QSize(width, height));
    if (format != UVC_FRAME_FORMAT_MJPEG || index < 0 || fps != 30)
        return UVC_ERROR_INVALID_MODE;
    *ctrl = uvc_stream_ctrl_t {};
    ctrl->bmHint = 1;
    ctrl->bFormatIndex = 1;
    ctrl->bFrameIndex = uint8_t(index + 1);
    ctrl->dwFrameInterval = 10000000 / 30;
    ctrl->dwMaxVideoFrameSize = uint32_t(width * height * 2);
    ctrl->bInterfaceNumber = 1;
    return UVC_SUCCESS;
}

uvc_error_t uvc_start_streaming(
    uvc_device_handle_t* devh, uvc_stream_ctrl_t* ctrl, uvc_frame_callback_t* cb, void* user_ptr, uint8_t)
{
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    unplugInside(s, FakeCamera::UnplugPoint::StreamStart);
    if (gone(devh->device))
        return UVC_ERROR_NO_DEVICE;
    if (devh->stream)
        return UVC_ERROR_BUSY;
    if (ctrl->bFrameIndex < 1 || ctrl->bFrameIndex > s.sizes.size())
        return UVC_ERROR_INVALID_MODE;
    devh->stream = std::make_unique<Stream>();
    Stream* stream = devh->stream.get();
    stream->handle = devh;
    stream->callback = cb;
    stream->user = user_ptr;
    stream->size = s.sizes[ctrl->bFrameIndex - 1];
    s.streams.push_back(stream);
    ++s.streamStarts;
    stream->thread = std::thread(runStream, stream);
    return UVC_SUCCESS;
}

void uvc_stop_streaming(uvc_device_handle_t* devh)
{
    stopStream(devh);
}

int uvc_set_ctrl(uvc_device_handle_t* devh, uint8_t unit, uint8_t ctrl, void* data, int len)
{
    return transfer(devh, true, 0, unit, ctrl, data, len);
}

int uvc_get_ctrl(
    uvc_device_handle_t* devh, uint8_t unit, uint8_t ctrl, void* data, int len, enum uvc_req_code req_code)
{
    return transfer(devh, false, req_code, unit, ctrl, data, len);
}

uvc_frame_t* uvc_allocate_frame(size_t data_bytes)
{
    auto* frame = static_cast<uvc_frame_t*>(calloc(1, sizeof(uvc_frame_t)));
    frame->library_owns_data = 1;
    if (data_bytes > 0) {
        frame->data = malloc(data_bytes);
        frame->data_bytes = data_bytes;
    }
    return frame;
}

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
    if (tjDecompressHeader3(tj, jpeg, in->data_bytes, &width, &height, &subsampling, &colourspace) == 0
        && uint32_t(width) <= in->width && uint32_t(height) <= in->height) {
        const int rc = tjDecompress2(tj, jpeg, in->data_bytes, static_cast<unsigned char*>(out->data), width,
            int(out->step), height, TJPF_RGB, TJFLAG_FASTDCT);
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

void uvc_perror(uvc_error_t err, const char* msg)
{
    const QString line
        = QStringLiteral("%1: %2 (%3)").arg(QString::fromUtf8(msg), uvc_strerror(err)).arg(int(err));
    fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::lock_guard<std::mutex> lock(state().errorMutex);
    state().errors.append(line);
}

} // extern "C"
