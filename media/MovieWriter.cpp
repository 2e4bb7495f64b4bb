#include "media/MovieWriter.h"

#include "media/MovieRewriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <libyuv/convert.h>

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <future>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

const char* const MovieWriter::defaultVideoPreset = "veryfast";

namespace {

constexpr int sampleRate = 44100;
constexpr int videoQueueDepth = 8;
constexpr int audioQueueDepth = 64;
// One keyframe a second, and a fragment closed at each, bounds what a killed program loses.
constexpr int keyframeInterval = 30;
constexpr int64_t fragmentUs = 1000000;
// Audio that drifts further than this from its time stamp is re-aligned with silence or a cut.
constexpr int64_t audioResyncSamples = sampleRate / 20;
constexpr qint64 noSession = std::numeric_limits<qint64>::min();
// Pictures sit on a 30-a-second grid; a gap of a few slots repeats the last picture, so that the
// pace stays even where the camera's frames come in bursts (as when a stream starts).
constexpr int64_t frameUs = 1000000 / 30;
constexpr int64_t frameTicks = 90000 / 30;
constexpr int64_t maxRepeatedSlots = 4;
// Sound is held back to the end of the pictures, so that both tracks end together however the
// recording ends; past this much, a camera that stalls no longer holds it.
constexpr size_t maxHeldSamples = sampleRate * 2;

QString ffmpegError(const QString& what, int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof text, error);
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(text));
}

// Encoding is the largest job of a recording and the one that can wait: its queue holds a
// quarter of a second. Run below the camera's frames and the painting, which are late to the
// eye at once, it no longer takes time slices from them on a single core, and still has every
// moment they leave.
void yieldToLiveWork()
{
    constexpr int niceness = 10;
    const auto thread = id_t(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (errno == 0)
        setpriority(PRIO_PROCESS, thread, std::min(19, current + niceness));
}

int encoderThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cpus = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 2;
    return std::clamp(cpus, 1, 4);
}

// The scaler reads a little past the last pixel.
size_t pictureBytes(int width, int height)
{
    return size_t(width) * height * 3 + AV_INPUT_BUFFER_PADDING_SIZE;
}

struct Item
{
    Item() = default;
    Item(const Item&) = delete;
    Item& operator=(const Item&) = delete;
    ~Item() { av_frame_free(&frame); }

    bool video = true;
    qint64 ptsUs = 0; // relative to the session start
    int width = 0;
    int height = 0;
    // The picture already in the movie's layout, when it came at the movie's size.
    AVFrame* frame = nullptr;
    bool converted = false;
    std::vector<uint8_t> rgb; // a picture of another size: packed rows, then padding
    std::vector<qint16> samples;
};

// Makes the item's frame a picture of its own at the given size, without keeping its pixels.
bool ownFrame(Item& item, QSize size)
{
    if (!item.frame && !(item.frame = av_frame_alloc()))
        return false;
    AVFrame* frame = item.frame;
    if (frame->buf[0] && av_frame_is_writable(frame))
        return true;
    // Still shared with the last picture the writer keeps for repeats.
    av_frame_unref(frame);
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = size.width();
    frame->height = size.height();
    return av_frame_get_buffer(frame, 0) >= 0;
}

// A fixed-capacity FIFO of pool items; pushing never allocates.
class ItemRing
{
public:
    explicit ItemRing(size_t capacity)
        : items(capacity)
    {
    }
    bool empty() const { return count == 0; }
    void push(Item* item)
    {
        items[(head + count) % items.size()] = item;
        ++count;
    }
    Item* pop()
    {
        Item* item = items[head];
        head = (head + 1) % items.size();
        --count;
        return item;
    }

private:
    std::vector<Item*> items;
    size_t head = 0;
    size_t count = 0;
};

} // namespace

class MovieWriter::Private
{
public:
    Private(MovieWriter* q, const QString& path, QSize size)
        : q(q)
        , path(path)
        , size(size)
        , queue(videoQueueDepth + audioQueueDepth)
    {
        pool.reserve(videoQueueDepth + audioQueueDepth);
        for (int i = 0; i < videoQueueDepth + audioQueueDepth; ++i) {
            pool.emplace_back(std::make_unique<Item>());
            pool.back()->video = i < videoQueueDepth;
            (pool.back()->video ? freeVideo : freeAudio).push_back(pool.back().get());
        }
    }
    ~Private() { closeEncoders(); }

    MovieWriter* const q;
    const QString path;
    const QSize size;
    QString preset = QString::fromLatin1(defaultVideoPreset);

    std::atomic<Status> status { Status::Unknown };
    std::atomic<qint64> sessionStartUs { noSession };
    std::atomic<int> dropped { 0 };
    std::atomic<bool> failureReported { false };
    mutable std::mutex errorMutex;
    QString error;

    // Serialises startWriting() and finishWriting().
    std::mutex lifecycle;
    std::thread worker;

    // Guards the pool's free lists, the queue and the two flags.
    std::mutex queueMutex;
    std::condition_variable queueChanged;
    std::vector<std::unique_ptr<Item>> pool;
    std::vector<Item*> freeVideo;
    std::vector<Item*> freeAudio;
    ItemRing queue;
    bool accepting = false;
    bool draining = false;

    // Owned by the worker thread while it runs.
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr; // the scaler's target
    AVFrame* last = nullptr; // the last picture, for the slots a late frame leaves empty
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    int64_t lastVideoSlot = -1;
    int64_t videoEndSample = -1; // where the last picture ends, on the sound's time line
    int64_t audioNext = 0; // timeline position of the first sample in pendingAudio
    std::vector<float> pendingAudio;

    void fail(const QString& reason)
    {
        {
            std::lock_guard<std::mutex> lock(errorMutex);
            if (error.isEmpty())
                error = reason;
        }
        status = Status::Failed;
        if (!failureReported.exchange(true)) {
            qDebug().noquote() << "MovieWriter:" << reason;
            emit q->failed(reason);
        }
    }

    QString openEncoders();
    void closeEncoders();
    Item* takeFree(bool video);
    void enqueue(Item* item);
    void run();
    int encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame);
    int writeVideo(const Item& item);
    int writeAudio(const Item& item);
    int appendSilence(int64_t count);
    int encodePendingAudio(bool flush);
    int repeatPicture(int64_t slot);
    void finish();
};

QString MovieWriter::Private::openEncoders()
{
    const QByteArray fileName = QFile::encodeName(path);
    int ret = avformat_alloc_output_context2(&format, nullptr, "mov", fileName.constData());
    if (ret < 0)
        return ffmpegError(QStringLiteral("Could not create a movie"), ret);

    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    const AVCodec* aac = avcodec_find_encoder_by_name("aac");
    if (!h264 || !aac)
        return ffmpegError(QStringLiteral("No H.264 or AAC encoder"), AVERROR_ENCODER_NOT_FOUND);

    video = avcodec_alloc_context3(h264);
    video->width = size.width();
    video->height = size.height();
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational { 1, 90000 };
    video->framerate = AVRational { 30, 1 };
    video->gop_size = keyframeInterval;
    // Without B-frames presentation and decoding order agree, so fragments written before the
    // end need no edit list to keep the pictures in step with the sound.
    video->max_b_frames = 0;
    video->thread_count = encoderThreads();
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video->priv_data, "preset", preset.toLatin1().constData(), 0);
    if ((ret = avcodec_open2(video, h264, nullptr)) < 0)
        return ffmpegError(QStringLiteral("Could not open the H.264 encoder"), ret);

    audio = avcodec_alloc_context3(aac);
    audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    audio->sample_rate = sampleRate;
    audio->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    audio->bit_rate = 96000;
    audio->time_base = AVRational { 1, sampleRate };
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((ret = avcodec_open2(audio, aac, nullptr)) < 0)
        return ffmpegError(QStringLiteral("Could not open the AAC encoder"), ret);

    videoStream = avformat_new_stream(format, nullptr);
    audioStream = avformat_new_stream(format, nullptr);
    if (!videoStream || !audioStream)
        return ffmpegError(QStringLiteral("Could not create a movie"), AVERROR(ENOMEM));
    videoStream->time_base = video->time_base;
    audioStream->time_base = audio->time_base;
    avcodec_parameters_from_context(videoStream->codecpar, video);
    avcodec_parameters_from_context(audioStream->codecpar, audio);

    picture = av_frame_alloc();
    picture->format = video->pix_fmt;
    picture->width = video->width;
    picture->height = video->height;
    last = av_frame_alloc();
    sound = av_frame_alloc();
    sound->format = audio->sample_fmt;
    sound->sample_rate = sampleRate;
    sound->ch_layout = AV_CHANNEL_LAYOUT_MONO;
    sound->nb_samples = audio->frame_size;
    packet = av_packet_alloc();
    if (!packet || !last || av_frame_get_buffer(picture, 0) < 0 || av_frame_get_buffer(sound, 0) < 0)
        return ffmpegError(QStringLiteral("Could not create a movie"), AVERROR(ENOMEM));

    if ((ret = avio_open(&format->pb, fileName.constData(), AVIO_FLAG_WRITE)) < 0)
        return ffmpegError(QStringLiteral("Could not open %1").arg(path), ret);
    // Each completed fragment goes to the disk at once.
    format->flush_packets = 1;
    format->max_interleave_delta = fragmentUs;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set_int(&options, "frag_duration", fragmentUs, 0);
    ret = avformat_write_header(format, &options);
    av_dict_free(&options);
    if (ret < 0)
        return ffmpegError(QStringLiteral("Could not write %1").arg(path), ret);
    return QString();
}

void MovieWriter::Private::closeEncoders()
{
    if (format && format->pb)
        avio_closep(&format->pb);
    avformat_free_context(format);
    format = nullptr;
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    sws_freeContext(scaler);
    scaler = nullptr;
    av_frame_free(&picture);
    av_frame_free(&last);
    av_frame_free(&sound);
    av_packet_free(&packet);
}

Item* MovieWriter::Private::takeFree(bool wantVideo)
{
    std::lock_guard<std::mutex> lock(queueMutex);
    std::vector<Item*>& list = wantVideo ? freeVideo : freeAudio;
    if (!accepting)
        return nullptr;
    if (list.empty()) {
        if (wantVideo)
            ++dropped;
        return nullptr;
    }
    Item* item = list.back();
    list.pop_back();
    return item;
}

void MovieWriter::Private::enqueue(Item* item)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        queue.push(item);
    }
    queueChanged.notify_one();
}

void MovieWriter::Private::run()
{
    for (;;) {
        Item* item = nullptr;
        {
            std::unique_lock<std::mutex> lock(queueMutex);
            queueChanged.wait(lock, [this] { return !queue.empty() || draining; });
            if (queue.empty())
                break;
            item = queue.pop();
        }
        if (status == Status::Writing) {
            const int ret = item->video ? writeVideo(*item) : writeAudio(*item);
            if (ret < 0)
                fail(ffmpegError(QStringLiteral("Could not write %1").arg(path), ret));
        }
        std::lock_guard<std::mutex> lock(queueMutex);
        (item->video ? freeVideo : freeAudio).push_back(item);
    }
    if (status == Status::Writing)
        finish();
}

int MovieWriter::Private::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    int ret = avcodec_send_frame(codec, frame);
    if (ret < 0)
        return ret;
    while ((ret = avcodec_receive_packet(codec, packet)) >= 0) {
        if (codec == video && packet->duration == 0)
            packet->duration = av_rescale_q(1, av_inv_q(codec->framerate), codec->time_base);
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        if ((ret = av_interleaved_write_frame(format, packet)) < 0)
            return ret;
    }
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? 0 : ret;
}

int MovieWriter::Private::writeVideo(const Item& item)
{
    if (item.ptsUs < 0)
        return 0;
    int ret = repeatPicture((item.ptsUs + frameUs / 2) / frameUs);
    if (ret < 0)
        return ret;
    av_frame_unref(last);
    if (!item.converted) {
        if ((ret = av_frame_make_writable(picture)) < 0)
            return ret;
        scaler = sws_getCachedContext(scaler, item.width, item.height, AV_PIX_FMT_RGB24, size.width(),
            size.height(), AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return AVERROR(EINVAL);
        const uint8_t* planes[] = { item.rgb.data() };
        const int strides[] = { item.width * 3 };
        sws_scale(scaler, planes, strides, 0, item.height, picture->data, picture->linesize);
    }
    if ((ret = av_frame_ref(last, item.converted ? item.frame : picture)) < 0)
        return ret;
    // The encoder needs strictly increasing times; a late or repeated stamp takes the next slot.
    const int64_t slot = std::max<int64_t>((item.ptsUs + frameUs / 2) / frameUs, lastVideoSlot + 1);
    // The first picture also stands in the slots before it, where the muxer would stretch it.
    if (lastVideoSlot < 0 && slot <= maxRepeatedSlots) {
        lastVideoSlot = 0;
        last->pts = 0;
        if (slot > 0 && (ret = encode(video, videoStream, last)) < 0)
            return ret;
        if ((ret = repeatPicture(slot)) < 0)
            return ret;
    }
    lastVideoSlot = slot;
    last->pts = slot * frameTicks;
    videoEndSample = av_rescale(slot + 1, sampleRate, 30);
    return encode(video, videoStream, last);
}

// The last picture again in the slots before `slot` that a late frame left empty.
int MovieWriter::Private::repeatPicture(int64_t slot)
{
    if (lastVideoSlot < 0 || !last->buf[0] || slot - lastVideoSlot - 1 > maxRepeatedSlots)
        return 0;
    int ret = 0;
    for (int64_t s = lastVideoSlot + 1; s < slot && ret >= 0; ++s) {
        last->pts = s * frameTicks;
        lastVideoSlot = s;
        ret = encode(video, videoStream, last);
    }
    return ret;
}

int MovieWriter::Private::writeAudio(const Item& item)
{
    int64_t start = av_rescale(item.ptsUs, sampleRate, 1000000);
    const qint16* samples = item.samples.data();
    int64_t count = static_cast<int64_t>(item.samples.size());
    const int64_t drift = start - (audioNext + static_cast<int64_t>(pendingAudio.size()));
    if (drift > audioResyncSamples) {
        const int ret = appendSilence(drift);
        if (ret < 0)
            return ret;
    } else if (drift < -audioResyncSamples) {
        const int64_t cut = std::min(-drift, count);
        samples += cut;
        count -= cut;
    }
    for (int64_t i = 0; i < count; ++i)
        pendingAudio.push_back(samples[i] / 32768.0f);
    return encodePendingAudio(false);
}

int MovieWriter::Private::appendSilence(int64_t count)
{
    while (count > 0) {
        const int64_t chunk = std::min<int64_t>(count, audio->frame_size);
        pendingAudio.insert(pendingAudio.end(), chunk, 0.0f);
        count -= chunk;
        const int ret = encodePendingAudio(false);
        if (ret < 0)
            return ret;
    }
    return 0;
}

int MovieWriter::Private::encodePendingAudio(bool flush)
{
    size_t used = 0;
    int ret = 0;
    while (ret >= 0 && pendingAudio.size() - used >= size_t(flush ? 1 : audio->frame_size)) {
        const int count = int(std::min<size_t>(pendingAudio.size() - used, audio->frame_size));
        if (!flush && audioNext + count > videoEndSample && pendingAudio.size() - used <= maxHeldSamples)
            break;
        if ((ret = av_frame_make_writable(sound)) < 0)
            break;
        sound->nb_samples = count;
        std::memcpy(sound->data[0], pendingAudio.data() + used, count * sizeof(float));
        sound->pts = audioNext;
        audioNext += count;
        used += count;
        ret = encode(audio, audioStream, sound);
    }
    pendingAudio.erase(pendingAudio.begin(), pendingAudio.begin() + used);
    return ret;
}

void MovieWriter::Private::finish()
{
    // Both tracks end with the last picture: sound past it is cut, a sound track short of it is
    // filled with silence.
    if (videoEndSample >= 0) {
        const int64_t wanted = std::max<int64_t>(videoEndSample - audioNext, 0);
        pendingAudio.resize(size_t(wanted), 0.0f);
    }
    int ret = encodePendingAudio(true);
    if (ret >= 0)
        ret = encode(audio, audioStream, nullptr);
    if (ret >= 0)
        ret = encode(video, videoStream, nullptr);
    if (ret >= 0)
        ret = av_write_trailer(format);
    if (ret >= 0)
        ret = avio_closep(&format->pb);
    if (ret < 0)
        fail(ffmpegError(QStringLiteral("Could not write %1").arg(path), ret));
}

MovieWriter::MovieWriter(const QString& path, QSize videoSize, QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>(this, path, videoSize))
{
}

MovieWriter::~MovieWriter()
{
    finishWriting();
}

MovieWriter::Status MovieWriter::status() const
{
    return d->status;
}

QString MovieWriter::path() const
{
    return d->path;
}

QSize MovieWriter::videoSize() const
{
    return d->size;
}

void MovieWriter::setVideoPreset(const QString& preset)
{
    std::lock_guard<std::mutex> lock(d->lifecycle);
    if (d->status == Status::Unknown)
        d->preset = preset;
}

bool MovieWriter::startWriting()
{
    std::lock_guard<std::mutex> lock(d->lifecycle);
    if (d->status != Status::Unknown)
        return d->status == Status::Writing;
    // A rewrite of an earlier movie at this path would replace the new one.
    MovieRewriter::instance().cancel(d->path);
    QString error;
    if (d->size.width() <= 0 || d->size.height() <= 0 || d->size.width() % 2 || d->size.height() % 2)
        error = ffmpegError(
            QStringLiteral("Unsupported movie size %1 x %2").arg(d->size.width()).arg(d->size.height()),
            AVERROR(EINVAL));
    if (!error.isEmpty()) {
        d->fail(error);
        return false;
    }
    // The encoders are opened on the writer's thread, so that the encoder's own threads share its
    // lower priority.
    std::promise<QString> opened;
    std::future<QString> result = opened.get_future();
    d->worker = std::thread([this, &opened] {
        yieldToLiveWork();
        QString failure = d->openEncoders();
        if (!failure.isEmpty())
            d->closeEncoders();
        const bool open = failure.isEmpty();
        opened.set_value(std::move(failure));
        if (open)
            d->run();
    });
    error = result.get();
    if (!error.isEmpty()) {
        d->worker.join();
        d->fail(error);
        return false;
    }
    // Every picture's buffer made now, so that recording allocates nothing a frame.
    for (Item* item : d->freeVideo)
        ownFrame(*item, d->size);
    {
        std::lock_guard<std::mutex> queueLock(d->queueMutex);
        d->accepting = true;
    }
    d->status = Status::Writing;
    return true;
}

void MovieWriter::startSession(qint64 sourceTimeUs)
{
    qint64 unset = noSession;
    d->sessionStartUs.compare_exchange_strong(unset, sourceTimeUs);
}

bool MovieWriter::appendVideoFrame(const uchar* rgb, int width, int height, int bytesPerLine, qint64 ptsUs)
{
    const qint64 start = d->sessionStartUs;
    if (d->status != Status::Writing || start == noSession || !rgb || width <= 0 || height <= 0
        || bytesPerLine < width * 3)
        return false;
    Item* item = d->takeFree(true);
    if (!item)
        return false;
    // A picture of the movie's size goes into the encoder's layout here, in the pass that would
    // otherwise only have copied it (libyuv's converter gives swscale's BT.601 result several
    // times faster); one of another size is copied, for the writer to scale.
    item->converted = QSize(width, height) == d->size && ownFrame(*item, d->size);
    if (item->converted) {
        AVFrame* frame = item->frame;
        libyuv::RAWToI420(rgb, bytesPerLine, frame->data[0], frame->linesize[0], frame->data[1],
            frame->linesize[1], frame->data[2], frame->linesize[2], width, height);
    } else {
        const size_t rowBytes = size_t(width) * 3;
        if (item->rgb.size() < pictureBytes(width, height))
            item->rgb.resize(pictureBytes(width, height));
        for (int y = 0; y < height; ++y)
            std::memcpy(item->rgb.data() + y * rowBytes, rgb + size_t(y) * bytesPerLine, rowBytes);
    }
    item->width = width;
    item->height = height;
    item->ptsUs = ptsUs - start;
    d->enqueue(item);
    return true;
}

bool MovieWriter::appendAudio(const qint16* samples, int frameCount, qint64 ptsUs)
{
    const qint64 start = d->sessionStartUs;
    if (d->status != Status::Writing || start == noSession || !samples || frameCount <= 0)
        return false;
    Item* item = d->takeFree(false);
    if (!item)
        return false;
    item->samples.assign(samples, samples + frameCount);
    item->ptsUs = ptsUs - start;
    d->enqueue(item);
    return true;
}

void MovieWriter::finishWriting()
{
    std::lock_guard<std::mutex> lock(d->lifecycle);
    if (!d->worker.joinable())
        return;
    {
        std::lock_guard<std::mutex> queueLock(d->queueMutex);
        d->accepting = false;
        d->draining = true;
    }
    d->queueChanged.notify_one();
    d->worker.join();
    d->closeEncoders();
    // Drops are silent at append time; the log is where a user learns a movie has gaps.
    if (const int dropped = d->dropped; dropped > 0)
        qDebug().noquote() << "MovieWriter:" << dropped << "video frames dropped";
    if (d->status != Status::Writing)
        return;
    // The fragmented movie is complete and playable now; its ordinary form follows in the background.
    d->status = Status::Completed;
    MovieRewriter::instance().rewrite(d->path);
}

int MovieWriter::droppedFrames() const
{
    return d->dropped;
}

QString MovieWriter::errorString() const
{
    std::lock_guard<std::mutex> lock(d->errorMutex);
    return d->error;
}
