#include "sources/linux/FilmSourcePrivate.h"

#include "media/DisplayLink.h"
#include "sources/FilmSource.h"
#include "sources/ICaptureCB.h"
#include "sources/linux/FilmSourceDelegate.h"
#include "sources/linux/TrickPlayDecoder.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <mpv/client.h>
#include <mpv/render.h>

#include <clocale>
#include <cmath>
#include <cstring>

namespace {
QByteArray audioOutputs = "pulse,alsa,null";

// A repeated frame is handed over again, at most at the canvas's own still-picture rate and only
// when something over it changed, so that drawings over a film that shows no new frames (at its
// end) stay live without re-presenting an unchanged picture.
constexpr auto repeatInterval = std::chrono::milliseconds(40);

// A local file stays a local file: no configuration, scripts, key bindings, on-screen controller,
// sibling files, references or playlists inside the file; the picture goes only to our render context.
const char* const playerOptions[][2] = {
    { "config", "no" },
    { "load-scripts", "no" },
    { "ytdl", "no" },
    { "osc", "no" },
    { "load-stats-overlay", "no" },
    { "load-osd-console", "no" },
    { "load-auto-profiles", "no" },
    { "input-default-bindings", "no" },
    { "input-vo-keyboard", "no" },
    { "input-cursor", "no" },
    { "terminal", "no" },
    { "access-references", "no" },
    { "load-unsafe-playlists", "no" },
    { "ordered-chapters", "no" },
    { "autoload-files", "no" },
    { "sub-auto", "no" },
    { "audio-file-auto", "no" },
    { "cover-art-auto", "no" },
    { "audio-display", "no" },
    { "sid", "no" },
    { "osd-level", "0" },
    { "resume-playback", "no" },
    { "save-position-on-quit", "no" },
    { "vo", "libmpv" },
    { "hwdec", "no" },
    { "idle", "yes" },
    { "keep-open", "yes" },
    { "keep-open-pause", "no" },
    // Hand each frame over at its display time, not ahead of it.
    { "video-timing-offset", "0" },
    { "audio-client-name", "Diduvade Revuza" },
    // With a buffer of mpv's choosing, PulseAudio starts a new stream up to two seconds late, and
    // the picture waits for the sound; the server's own buffer starts at once.
    { "pulse-buffer", "native" },
};

double refreshRate()
{
    const QScreen* screen = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->refreshRate() : 0.0;
}
} // namespace

FilmSourcePrivate::FilmSourcePrivate(ICaptureCB* sink, FilmSource* owner)
    : sink(sink)
    , q(owner)
    , seekTarget(std::nan(""))
{
    // mpv refuses to start unless numbers are parsed the C way; the application object may have
    // set the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    mpv = mpv_create();
    if (mpv) {
        for (const auto& option : playerOptions) {
            if (mpv_set_option_string(mpv, option[0], option[1]) < 0)
                qDebug() << "mpv option" << option[0] << "not taken";
        }
        mpv_set_option_string(mpv, "ao", audioOutputs.constData());
        char apiType[] = MPV_RENDER_API_TYPE_SW;
        mpv_render_param params[]
            = { { MPV_RENDER_PARAM_API_TYPE, apiType }, { MPV_RENDER_PARAM_INVALID, nullptr } };
        if (mpv_initialize(mpv) < 0 || mpv_render_context_create(&render, mpv, params) < 0) {
            qDebug() << "mpv could not be started";
            mpv_terminate_destroy(mpv);
            mpv = nullptr;
            render = nullptr;
        }
    }
    if (mpv) {
        mpv_render_context_set_update_callback(render, &FilmSourcePrivate::updateCallback, this);
        delegate = std::make_unique<FilmSourceDelegate>(this, mpv);
        trick = std::make_unique<TrickPlayDecoder>(sink);
        renderThread = std::thread(&FilmSourcePrivate::renderLoop, this);
    }
    link = std::make_unique<DisplayLink>(refreshRate(), [this] { refresh(); });
}

FilmSourcePrivate::~FilmSourcePrivate()
{
    trick.reset();
    link.reset();
    if (!mpv)
        return;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        quit = true;
    }
    frameWake.notify_all();
    renderThread.join();
    // No render call is in flight any more; the context must go before the player.
    mpv_render_context_free(render);
    delegate.reset();
    mpv_terminate_destroy(mpv);
}

void FilmSourcePrivate::setAudioOutputs(const QByteArray& outputs)
{
    audioOutputs = outputs;
}

void FilmSourcePrivate::open(const QString& path)
{
    if (!mpv)
        return;
    // An absolute path is never taken for a URL, a protocol or an option, whatever the name looks like.
    file = QFile::encodeName(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    const char* command[] = { "loadfile", file.constData(), "replace", nullptr };
    mpv_node result;
    entry = -1;
    seekTarget = std::nan("");
    awaitingSeek = false;
    sawFrame = false;
    if (mpv_command_ret(mpv, command, &result) >= 0) {
        if (result.format == MPV_FORMAT_NODE_MAP) {
            for (int i = 0; i < result.u.list->num; ++i) {
                if (std::strcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                    && result.u.list->values[i].format == MPV_FORMAT_INT64)
                    entry = result.u.list->values[i].u.int64;
            }
        }
        mpv_free_node_contents(&result);
    }
}

void FilmSourcePrivate::detach()
{
    if (trick)
        trick->forgetFile();
    std::lock_guard<std::mutex> lock(frameMutex);
    hasFrame = false;
    firstFrameOwed = false;
    deliveryOwed = false;
}

void FilmSourcePrivate::play()
{
    if (mpv)
        mpv_set_property_string(mpv, "pause", "no");
}

void FilmSourcePrivate::pause()
{
    if (mpv)
        mpv_set_property_string(mpv, "pause", "yes");
}

void FilmSourcePrivate::seek(double seconds, Seek precision)
{
    if (!mpv)
        return;
    endTrickPlay();
    const QByteArray target = QByteArray::number(seconds, 'f', 3);
    const char* flags = precision == Seek::Exact ? "absolute+exact" : "absolute+keyframes";
    const char* command[] = { "seek", target.constData(), flags, nullptr };
    seekTarget = seconds;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        deliveredSinceSeek = false;
    }
    seekIssued = Clock::now().time_since_epoch().count();
    awaitingSeek = true;
    if (mpv_command_async(mpv, FilmSourceDelegate::SEEK, command) < 0)
        seekFailed();
}

bool FilmSourcePrivate::trickPlayTo(double seconds, bool reverse)
{
    QSize size;
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        // At the film's full size, as the render thread renders while the display refresh rests.
        if (hasFrame)
            size = renderedFrom;
    }
    return trick && !size.isEmpty() && trick->follow(file, seconds, reverse, size);
}

void FilmSourcePrivate::endTrickPlay()
{
    if (trick)
        trick->stop();
}

bool FilmSourcePrivate::seekInFlight() const
{
    const Clock::time_point issued { Clock::duration(seekIssued.load()) };
    return awaitingSeek && Clock::now() - issued < std::chrono::seconds(1);
}

bool FilmSourcePrivate::atEnd() const
{
    if (!mpv)
        return false;
    int end = 0;
    if (mpv_get_property(mpv, "eof-reached", MPV_FORMAT_FLAG, &end) >= 0 && end)
        return true;
    // The player says so only some time after it showed the last frame.
    double remaining = 0;
    double rate = 0;
    return mpv_get_property(mpv, "time-remaining", MPV_FORMAT_DOUBLE, &remaining) >= 0
        && mpv_get_property(mpv, "container-fps", MPV_FORMAT_DOUBLE, &rate) >= 0 && rate > 0
        && remaining <= 1.0 / rate + 0.001;
}

double FilmSourcePrivate::currentTime() const
{
    double seconds = seekTarget;
    if (!std::isnan(seconds))
        return seconds;
    if (!mpv || mpv_get_property(mpv, "time-pos", MPV_FORMAT_DOUBLE, &seconds) < 0)
        return 0;
    return seconds;
}

void FilmSourcePrivate::setVolume(double volume)
{
    if (!mpv)
        return;
    double percent = qBound(0.0, volume, 1.0) * 100.0;
    mpv_set_property(mpv, "volume", MPV_FORMAT_DOUBLE, &percent);
}

double FilmSourcePrivate::volume() const
{
    double percent = 0;
    if (!mpv || mpv_get_property(mpv, "volume", MPV_FORMAT_DOUBLE, &percent) < 0)
        return 0;
    return percent / 100.0;
}

void FilmSourcePrivate::startDisplayLink()
{
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        linkActive = true;
        deliveryOwed = false;
    }
    link->start();
}

void FilmSourcePrivate::stopDisplayLink()
{
    link->stop();
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        linkActive = false;
        // The render thread takes over whatever the player queued meanwhile, and brings a frame
        // rendered smaller for play back to full size for whatever comes next.
        updatePending = true;
        fullRenderOwed = hasFrame && QSize(frameWidth, frameHeight) != renderedFrom;
    }
    frameWake.notify_all();
}

void FilmSourcePrivate::seekCompleted()
{
    seekTarget = std::nan("");
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        // A seek onto the frame already shown renders nothing new: show it again all the same.
        deliveryOwed = !linkActive && !deliveredSinceSeek;
    }
    awaitingSeek = false;
    frameWake.notify_all();
}

void FilmSourcePrivate::seekFailed()
{
    seekTarget = std::nan("");
    awaitingSeek = false;
}

void FilmSourcePrivate::videoSizeChanged(int width, int height)
{
    {
        std::lock_guard<std::mutex> lock(frameMutex);
        videoWidth = width;
        videoHeight = height;
        if (firstFrameOwed && width > 0 && height > 0)
            framePending = true;
    }
    frameWake.notify_all();
}

void FilmSourcePrivate::fileLoaded(qint64 loadedEntry, double seconds, bool hasVideo)
{
    if (loadedEntry == entry)
        q->fileLoaded(seconds, hasVideo);
}

void FilmSourcePrivate::fileFailed(qint64 failedEntry, const QString& reason)
{
    if (failedEntry == entry)
        q->fileFailed(reason);
}

void FilmSourcePrivate::endReached(qint64 endedEntry)
{
    // A film whose video track yields not one frame has nothing to show.
    if (endedEntry == entry && !sawFrame)
        q->endWithoutPictures(QString::fromUtf8(mpv_error_string(MPV_ERROR_NOTHING_TO_PLAY)));
}

void FilmSourcePrivate::updateCallback(void* context)
{
    // No mpv call may be made from here: only wake the renderer.
    auto* self = static_cast<FilmSourcePrivate*>(context);
    {
        std::lock_guard<std::mutex> lock(self->frameMutex);
        self->updatePending = true;
    }
    self->frameWake.notify_all();
}

void FilmSourcePrivate::refresh()
{
    if (q->stopped || !q->loaded)
        return;
    std::lock_guard<std::mutex> lock(frameMutex);
    updatePending = false;
    if (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)
        framePending = true;
    const bool fresh = framePending && renderFrame();
    const bool repeat = Clock::now() - lastDelivery >= repeatInterval;
    // A picture that stands still, at the end or between the frames of a slow film, follows the
    // size the sink wants.
    const bool resized
        = !fresh && repeat && hasFrame && targetSize() != QSize(frameWidth, frameHeight) && renderFrame(true);
    if (hasFrame && (fresh || resized || (repeat && sink->wantsFrame(true))))
        deliver();
}

void FilmSourcePrivate::renderLoop()
{
    std::unique_lock<std::mutex> lock(frameMutex);
    // While the display-refresh thread runs, it pulls the frames and shows the one after a seek.
    const auto work = [this] {
        return quit
            || (!linkActive
                && (updatePending || (deliveryOwed && hasFrame) || framePending || fullRenderOwed));
    };
    while (true) {
        frameWake.wait(lock, work);
        if (quit)
            return;
        if (updatePending) {
            updatePending = false;
            if (mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)
                framePending = true;
        }
        // Paused or in trick play, a new frame is the one a seek asked for: show it at once rather
        // than when the player reports the seek done, which it does only after its own timeout.
        if (framePending && renderFrame() && q->loaded) {
            fullRenderOwed = false;
            deliveryOwed = false;
            deliveredSinceSeek = true;
            awaitingSeek = false;
            deliver();
        }
        if (fullRenderOwed) {
            fullRenderOwed = false;
            if (renderFrame(true) && q->loaded)
                deliver();
        }
        if (deliveryOwed && hasFrame) {
            deliveryOwed = false;
            if (q->loaded)
                deliver();
        }
    }
}

QSize FilmSourcePrivate::targetSize() const
{
    const QSize full(videoWidth, videoHeight);
    if (!linkActive)
        return full;
    const QSize asked = sink->frameSize(full);
    const bool smaller = !asked.isEmpty() && asked.width() <= full.width() && asked.height() <= full.height();
    return smaller ? asked : full;
}

bool FilmSourcePrivate::renderFrame(bool again)
{
    mpv_render_frame_info info { MPV_RENDER_FRAME_INFO_PRESENT, 0 };
    if (videoWidth <= 0 || videoHeight <= 0) {
        if (again)
            return false;
        // The player waits up to 200 ms for each frame it queues to be rendered, also one without
        // a picture between two films: a scratch target lets it go on at once. It tells a new
        // film's size only once that film's first frame is rendered, so that frame is drawn once
        // more when the size comes rather than lost.
        framePending = false;
        mpv_render_context_get_info(render, { MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info });
        if (renderTo(scratch.data(), scratchSide, scratchSide, scratchSide * 4) && isFresh(info))
            firstFrameOwed = true;
        return false;
    }
    const QSize full(videoWidth, videoHeight);
    if (full != renderedFrom) {
        renderedFrom = full;
        hasFrame = false;
    }
    if (again && !hasFrame)
        return false;
    const QSize target = targetSize();
    bool replaced = false;
    if (target.width() != frameWidth || target.height() != frameHeight) {
        // Pointer and stride on 64 bytes keep mpv on its fast conversion path.
        frameWidth = target.width();
        frameHeight = target.height();
        stride = (size_t(frameWidth) * 4 + 63) / 64 * 64;
        pixels.reset(static_cast<uchar*>(std::aligned_alloc(64, stride * size_t(frameHeight))));
        replaced = true;
    }
    if (!again)
        framePending = false;
    if (!pixels) {
        hasFrame = false;
        return false;
    }
    mpv_render_context_get_info(render, { MPV_RENDER_PARAM_NEXT_FRAME_INFO, &info });
    if (!renderTo(pixels.get(), frameWidth, frameHeight, stride)) {
        if (replaced)
            hasFrame = false;
        return false;
    }
    if (again)
        return true;
    const bool fresh = isFresh(info) || firstFrameOwed;
    firstFrameOwed = false;
    hasFrame = hasFrame || fresh;
    if (fresh)
        sawFrame = true;
    return fresh;
}

bool FilmSourcePrivate::isFresh(const mpv_render_frame_info& info)
{
    // A redraw repeats what the render context last showed, which after a file change may still
    // be the previous film's picture.
    return (info.flags & MPV_RENDER_FRAME_INFO_PRESENT) && !(info.flags & MPV_RENDER_FRAME_INFO_REDRAW);
}

bool FilmSourcePrivate::renderTo(uchar* target, int width, int height, size_t lineBytes)
{
    int size[2] = { width, height };
    char format[] = "bgr0";
    int block = 0;
    mpv_render_param params[] = {
        { MPV_RENDER_PARAM_SW_SIZE, size },
        { MPV_RENDER_PARAM_SW_FORMAT, format },
        { MPV_RENDER_PARAM_SW_STRIDE, &lineBytes },
        { MPV_RENDER_PARAM_SW_POINTER, target },
        { MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block },
        { MPV_RENDER_PARAM_INVALID, nullptr },
    };
    return mpv_render_context_render(render, params) >= 0;
}

void FilmSourcePrivate::deliver()
{
    // bgr0 is the memory layout of RGB32; the sink converts and copies before it returns.
    const QImage image(pixels.get(), frameWidth, frameHeight, int(stride), QImage::Format_RGB32);
    lastDelivery = Clock::now();
    if (QSize(frameWidth, frameHeight) == renderedFrom)
        sink->imageCaptured(image);
    else
        sink->scaledImageCaptured(image, renderedFrom);
}
