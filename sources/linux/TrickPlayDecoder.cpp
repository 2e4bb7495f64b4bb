#include "sources/linux/TrickPlayDecoder.h"

#include "sources/ICaptureCB.h"

#include <QImage>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
// Reverse keeps a picture every this many seconds of film: 0.15 s apart on screen at twice real
// time, the film bar's only reverse speed...
constexpr double keepSpacing = 0.3;
// ... in stretches of this many pictures, two at most in memory at a time.
constexpr int stretchPictures = 20;
constexpr double stretchSeconds = keepSpacing * stretchPictures;
// Kept pictures larger than this are kept at a smaller size and scaled back up when shown.
constexpr int keptPixels = 1920 * 1088;
// Forward, while the position's frames cannot be decoded in time, what there is is shown this often.
constexpr auto lagInterval = std::chrono::milliseconds(150);
// Without an index of key frames, a position this far ahead is reached by a seek.
constexpr double blindJump = 3.0;
constexpr double never = -std::numeric_limits<double>::infinity();
// Containers only: no playlists, nor anything else that opens further files or addresses.
const char* const containers
    = "mov,mp4,m4a,3gp,3g2,mj2,matroska,webm,avi,mpeg,mpegts,mpegvideo,asf,flv,ogg,mxf,"
      "h264,hevc,m4v,dv,nut,rm,wtv,ivf,mjpeg";

// The player's colour guess for a film that does not say: high definition is BT.709.
int colourSpace(const AVFrame* frame)
{
    switch (frame->colorspace) {
    case AVCOL_SPC_BT709:
        return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
        return SWS_CS_FCC;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        return SWS_CS_ITU601;
    case AVCOL_SPC_SMPTE240M:
        return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
        return SWS_CS_BT2020;
    default:
        return frame->width >= 1280 || frame->height > 576 ? SWS_CS_ITU709 : SWS_CS_ITU601;
    }
}

// The JPEG formats are the plain ones at full range; the scaler wants the plain ones.
AVPixelFormat plainFormat(const AVFrame* frame, int& fullRange)
{
    fullRange = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    switch (frame->format) {
    case AV_PIX_FMT_YUVJ420P:
        fullRange = 1;
        return AV_PIX_FMT_YUV420P;
    case AV_PIX_FMT_YUVJ422P:
        fullRange = 1;
        return AV_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUVJ444P:
        fullRange = 1;
        return AV_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ440P:
        fullRange = 1;
        return AV_PIX_FMT_YUV440P;
    default:
        return AVPixelFormat(frame->format);
    }
}

SwsContext* scaler(
    SwsContext* context, const AVFrame* frame, int width, int height, AVPixelFormat to, int toRange)
{
    int fullRange = 0;
    const AVPixelFormat from = plainFormat(frame, fullRange);
    context = sws_getCachedContext(context, frame->width, frame->height, from, width, height, to,
        SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (context) {
        const int* coefficients = sws_getCoefficients(colourSpace(frame));
        sws_setColorspaceDetails(context, coefficients, fullRange, coefficients,
            toRange < 0 ? fullRange : toRange, 0, 1 << 16, 1 << 16);
    }
    return context;
}
} // namespace

struct TrickPlayDecoder::Film
{
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double timeBase = 0;
    double offset = 0; // the container's start time, which the player counts from
    double frameSeconds = 0.04;
    bool draining = false;
    double lastSeconds = 0;

    Film() = default;
    Film(const Film&) = delete;
    Film& operator=(const Film&) = delete;
    ~Film()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

TrickPlayDecoder::TrickPlayDecoder(ICaptureCB* sink)
    : sink(sink)
{
    thread = std::thread(&TrickPlayDecoder::run, this);
}

TrickPlayDecoder::~TrickPlayDecoder()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        quit = true;
    }
    wake.notify_all();
    thread.join();
    endSession();
    close();
}

bool TrickPlayDecoder::follow(const QByteArray& file, double seconds, bool backwards, QSize pictureSize)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (file == unusableFile)
            return false;
        if (!active || backwards != requestedReverse || file != requestedFile
            || pictureSize != requestedSize) {
            fresh = true;
            requestedStart = seconds;
        }
        active = true;
        requestedFile = file;
        requestedSeconds = seconds;
        requestedReverse = backwards;
        requestedSize = pictureSize;
        ++requestCount;
    }
    wake.notify_all();
    return true;
}

void TrickPlayDecoder::stop()
{
    std::unique_lock<std::mutex> lock(mutex);
    active = false;
    idle.wait(lock, [this] { return !busy; });
    // The worker lets go of its pictures in its own time.
    wake.notify_all();
}

void TrickPlayDecoder::forgetFile()
{
    stop();
    std::lock_guard<std::mutex> lock(mutex);
    reopen = true;
    unusableFile.clear();
}

void TrickPlayDecoder::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    uint64_t seen = 0;
    Next next = Next::Wait;
    bool live = false; // a session's state is held
    while (true) {
        wake.wait(lock, [&] {
            return quit || (active && (fresh || next == Next::Work || requestCount != seen))
                || (!active && live);
        });
        if (quit)
            return;
        if (!active) {
            lock.unlock();
            endSession();
            live = false;
            lock.lock();
            continue;
        }
        seen = requestCount;
        const bool begin = fresh;
        fresh = false;
        const QByteArray file = requestedFile;
        const double from = requestedStart;
        const double target = requestedSeconds;
        const bool backwards = requestedReverse;
        const QSize pictureSize = requestedSize;
        const bool anew = std::exchange(reopen, false);
        busy = true;
        lock.unlock();

        if (begin) {
            endSession();
            if (anew || file != openFile) {
                close();
                openFile = file;
                if (!open(file))
                    close();
            }
            reverse = backwards;
            size = pictureSize;
            start = from;
            shown = from;
            followed = from;
            decoded = never;
            jumped = false;
            lastDelivery = Clock::now();
            if (film) {
                live = true;
                next = Next::Work;
                if (!reverse) {
                    seekTo(start);
                } else {
                    current = stretchBelow(start + film->frameSeconds / 2);
                    below = stretchBelow(current.from);
                }
            } else {
                next = Next::Wait;
            }
        } else if (film) {
            next = reverse ? reverseStep(target) : forwardStep(target);
        }

        lock.lock();
        if (!film && begin)
            unusableFile = file;
        busy = false;
        idle.notify_all();
    }
}

bool TrickPlayDecoder::open(const QByteArray& file)
{
    auto opened = std::make_unique<Film>();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", containers, 0);
    const QByteArray url = "file:" + file;
    const int status = avformat_open_input(&opened->format, url.constData(), nullptr, &options);
    av_dict_free(&options);
    if (status < 0 || avformat_find_stream_info(opened->format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    opened->stream = av_find_best_stream(opened->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (opened->stream < 0 || !decoder)
        return false;
    const AVStream* stream = opened->format->streams[opened->stream];
    if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
        return false;
    // The player turns such pictures upright; these would come sideways.
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (matrix && std::abs(av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix))) > 0.5)
        return false;
    opened->codec = avcodec_alloc_context3(decoder);
    if (!opened->codec || avcodec_parameters_to_context(opened->codec, stream->codecpar) < 0)
        return false;
    opened->codec->thread_count = 0; // as many as the cores the program may use
    opened->codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(opened->codec, decoder, nullptr) < 0)
        return false;
    opened->packet = av_packet_alloc();
    opened->frame = av_frame_alloc();
    if (!opened->packet || !opened->frame)
        return false;
    opened->timeBase = av_q2d(stream->time_base);
    if (opened->format->start_time != AV_NOPTS_VALUE)
        opened->offset = double(opened->format->start_time) / AV_TIME_BASE;
    const AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num > 0 && rate.den > 0)
        opened->frameSeconds = av_q2d(av_inv_q(rate));
    film = std::move(opened);
    return true;
}

void TrickPlayDecoder::close()
{
    film.reset();
    sws_freeContext(toPicture);
    toPicture = nullptr;
    sws_freeContext(toKept);
    toKept = nullptr;
}

void TrickPlayDecoder::endSession()
{
    freeStretch(current);
    freeStretch(below);
}

void TrickPlayDecoder::freeStretch(Stretch& stretch)
{
    for (Kept& kept : stretch.pictures)
        av_frame_free(&kept.frame);
    stretch = Stretch();
}

TrickPlayDecoder::Next TrickPlayDecoder::forwardStep(double target)
{
    const double half = film->frameSeconds / 2;
    const double previous = std::exchange(followed, target);
    if (target < previous - half) {
        // The position went back (the slider moved): set out from there.
        start = target;
        shown = never;
        decoded = never;
        seekTo(target);
    }
    if (decoded >= target - half)
        return Next::Wait;
    const double key = keyFrameBefore(target);
    const double ahead = std::max(decoded, start);
    if (std::isnan(key) ? target - ahead > blindJump : key > ahead + half) {
        // The index may count in decoding time, a little before the key frame's own: the
        // demuxer's seek to the position finds that key frame by its own count.
        seekTo(target);
        start = std::isnan(key) ? ahead : key - half;
        decoded = start;
        jumped = true;
    }
    skipUntil(target);
    double seconds = 0;
    const AVFrame* frame = decodeNext(seconds);
    if (!frame) {
        // The film's end: its last frame stays.
        decoded = std::numeric_limits<double>::infinity();
        return Next::Wait;
    }
    decoded = seconds;
    if (seconds < start - half)
        return Next::Work;
    // The picture at the start is the player's already.
    const bool due = seconds > shown + half
        && (seconds >= target - half || jumped || Clock::now() - lastDelivery >= lagInterval);
    if (due) {
        jumped = false;
        deliver(frame, seconds);
    }
    return Next::Work;
}

TrickPlayDecoder::Next TrickPlayDecoder::reverseStep(double target)
{
    const double half = film->frameSeconds / 2;
    const double previous = std::exchange(followed, target);
    if (target > previous + half) {
        // The position went forward (the slider moved): set out from there.
        endSession();
        start = target;
        shown = target;
        current = stretchBelow(target + half);
        below = stretchBelow(current.from);
    }
    // Until the stretch reaches the position, its pictures all lie too far back.
    if (!current.done) {
        fill(current, target + half);
        return Next::Work;
    }
    // The position's picture: the last kept at or before it. Those after it are never shown again.
    std::vector<Kept>& pictures = current.pictures;
    const auto after = std::upper_bound(pictures.begin(), pictures.end(), target + half,
        [](double seconds, const Kept& kept) { return seconds < kept.seconds; });
    if (after != pictures.begin()) {
        for (auto it = after; it != pictures.end(); ++it)
            av_frame_free(&it->frame);
        pictures.erase(after, pictures.end());
        const Kept& picture = pictures.back();
        if (picture.seconds < shown - half) {
            deliver(picture.frame, picture.seconds);
            return Next::Work;
        }
    }
    if (after == pictures.begin()) {
        // The position has passed this stretch: the one below takes over.
        if (!below.done) {
            fill(below, target + half);
            return Next::Work;
        }
        if (below.pictures.empty() && below.from >= below.to)
            return Next::Wait; // the film's start
        freeStretch(current);
        current = std::move(below);
        below = stretchBelow(current.from);
        return Next::Work;
    }
    if (!below.done) {
        fill(below, below.to);
        return Next::Work;
    }
    return Next::Wait;
}

TrickPlayDecoder::Stretch TrickPlayDecoder::stretchBelow(double to) const
{
    // From the key frame before its end where that is near enough, so that it is decoded once.
    Stretch stretch;
    stretch.to = to;
    const double key = keyFrameBefore(to - film->frameSeconds / 2);
    stretch.from = std::max(0.0, key >= to - stretchSeconds ? key : to - stretchSeconds);
    stretch.done = stretch.from >= stretch.to;
    return stretch;
}

void TrickPlayDecoder::fill(Stretch& stretch, double limit)
{
    const double half = film->frameSeconds / 2;
    if (!stretch.seeked) {
        // The key frame before the end is the one before the start too; the index may count a
        // key frame a little before its own time, a seek to the end finds it all the same.
        seekTo(stretch.to - half);
        stretch.seeked = true;
    }
    skipUntil(stretch.from);
    double seconds = 0;
    const AVFrame* frame = decodeNext(seconds);
    if (!frame || seconds >= std::min(stretch.to, limit)) {
        stretch.done = true;
        return;
    }
    if (seconds < stretch.from - half)
        return;
    if (!stretch.pictures.empty() && seconds - stretch.pictures.back().seconds < keepSpacing - half)
        return;
    if (AVFrame* kept = keep(frame))
        stretch.pictures.push_back({ seconds, kept });
}

void TrickPlayDecoder::skipUntil(double seconds)
{
    // Frames nothing refers to need no decoding on the way to a picture still far ahead; the last
    // stretch before it is decoded whole, the frames already queued in the decoder's threads too.
    const double lead = std::max(1.0, (film->codec->thread_count + 4) * film->frameSeconds);
    film->codec->skip_frame = film->lastSeconds < seconds - lead ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
}

void TrickPlayDecoder::seekTo(double seconds)
{
    const auto timestamp = std::llround((seconds + film->offset) / film->timeBase);
    av_seek_frame(film->format, film->stream, timestamp, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(film->codec);
    film->draining = false;
    // Until the first frame says where the seek landed, it counts as landed on the spot.
    film->lastSeconds = seconds;
}

AVFrame* TrickPlayDecoder::decodeNext(double& seconds)
{
    while (true) {
        const int received = avcodec_receive_frame(film->codec, film->frame);
        if (received == 0) {
            const int64_t pts = film->frame->best_effort_timestamp;
            seconds = pts == AV_NOPTS_VALUE ? film->lastSeconds + film->frameSeconds
                                            : double(pts) * film->timeBase - film->offset;
            film->lastSeconds = seconds;
            return film->frame;
        }
        if (received != AVERROR(EAGAIN) || film->draining)
            return nullptr;
        while (true) {
            if (av_read_frame(film->format, film->packet) < 0) {
                avcodec_send_packet(film->codec, nullptr);
                film->draining = true;
                break;
            }
            const bool video = film->packet->stream_index == film->stream;
            // A packet the decoder refuses is skipped, as the player skips it.
            if (video)
                avcodec_send_packet(film->codec, film->packet);
            av_packet_unref(film->packet);
            if (video)
                break;
        }
    }
}

double TrickPlayDecoder::keyFrameBefore(double seconds) const
{
    AVStream* stream = film->format->streams[film->stream];
    const auto timestamp = std::llround((seconds + film->offset) / film->timeBase);
    const int index = av_index_search_timestamp(stream, timestamp, AVSEEK_FLAG_BACKWARD);
    const AVIndexEntry* entry = index >= 0 ? avformat_index_get_entry(stream, index) : nullptr;
    return entry ? double(entry->timestamp) * film->timeBase - film->offset : std::nan("");
}

AVFrame* TrickPlayDecoder::keep(const AVFrame* frame)
{
    const double pixels = double(frame->width) * frame->height;
    if (pixels <= keptPixels)
        return av_frame_clone(frame);
    const double scale = std::sqrt(keptPixels / pixels);
    AVFrame* kept = av_frame_alloc();
    if (!kept)
        return nullptr;
    kept->format = AV_PIX_FMT_YUV420P;
    kept->width = int(frame->width * scale) & ~1;
    kept->height = int(frame->height * scale) & ~1;
    toKept = scaler(toKept, frame, kept->width, kept->height, AV_PIX_FMT_YUV420P, -1);
    if (!toKept || av_frame_get_buffer(kept, 0) < 0) {
        av_frame_free(&kept);
        return nullptr;
    }
    int fullRange = 0;
    plainFormat(frame, fullRange);
    kept->color_range = fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    // The colour guess must stay the original's, not the smaller picture's.
    kept->colorspace
        = AVColorSpace(colourSpace(frame) == SWS_CS_ITU709 ? AVCOL_SPC_BT709 : frame->colorspace);
    sws_scale(toKept, frame->data, frame->linesize, 0, frame->height, kept->data, kept->linesize);
    return kept;
}

void TrickPlayDecoder::deliver(const AVFrame* frame, double seconds)
{
    if (size.isEmpty())
        return;
    const size_t lineBytes = (size_t(size.width()) * 4 + 63) / 64 * 64;
    if (!pixels || lineBytes != stride || size != pixelsSize) {
        stride = lineBytes;
        pixelsSize = size;
        pixels.reset(static_cast<uint8_t*>(std::aligned_alloc(64, stride * size_t(size.height()))));
    }
    toPicture = scaler(toPicture, frame, size.width(), size.height(), AV_PIX_FMT_BGR0, 1);
    if (!pixels || !toPicture)
        return;
    uint8_t* target[4] = { pixels.get(), nullptr, nullptr, nullptr };
    const int targetStride[4] = { int(stride), 0, 0, 0 };
    sws_scale(toPicture, frame->data, frame->linesize, 0, frame->height, target, targetStride);
    shown = seconds;
    lastDelivery = Clock::now();
    // bgr0 is the memory layout of RGB32; the sink copies before it returns.
    sink->imageCaptured(QImage(pixels.get(), size.width(), size.height(), int(stride), QImage::Format_RGB32));
}
