#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

class DisplayLink;
class FilmSource;
class FilmSourceDelegate;
class ICaptureCB;
class TrickPlayDecoder;
struct mpv_handle;
struct mpv_render_context;
struct mpv_render_frame_info;

// The film source's player: libmpv decoding into a software render context. Frames are rendered by
// the display-refresh thread while playing normally, at the size the sink asks for, and, while it
// is off, at the film's own size by a render thread of ours that follows the player's update
// callback; the latter hands each new frame to the sink as soon as it is rendered, and the frame
// once more after a completed seek that brought none or at full size after play rendered it
// smaller. In trick play the player rests and a TrickPlayDecoder of its own hands over the
// pictures. mpv's callbacks only wake our threads.
class FilmSourcePrivate
{
public:
    FilmSourcePrivate(ICaptureCB* sink, FilmSource* owner);
    ~FilmSourcePrivate();

    // The audio outputs mpv tries in turn; tests choose "null" before creating a source.
    static void setAudioOutputs(const QByteArray& outputs);

    void open(const QString& path);
    // Forgets the current file's frames before another replaces it.
    void detach();
    void play();
    void pause();
    // Exact seeks land on the frame of that time; fast ones on the key frame before it, which costs
    // one decoded frame however far the key frames lie apart.
    enum class Seek { Exact, Fast };
    // Shows the frame the seek lands on; ends trick play's own pictures first.
    void seek(double seconds, Seek precision = Seek::Exact);
    // Trick play: shows a frame near the position with a decoder of its own while the player
    // rests. False where that decoder cannot (no picture shown yet, a file it does not take).
    bool trickPlayTo(double seconds, bool reverse);
    // Returns once no trick-play picture is on its way any more.
    void endTrickPlay();
    // A seek has been asked for whose frame has not arrived yet, for no longer than a second (a
    // seek the player drops says nothing).
    bool seekInFlight() const;
    double currentTime() const;
    // The player has reached the end of the film and rests there.
    bool atEnd() const;
    // 0.0 to 1.0
    void setVolume(double volume);
    double volume() const;
    void startDisplayLink();
    void stopDisplayLink();

    // From FilmSourceDelegate: the first three on its thread, the rest on the GUI thread.
    void seekCompleted();
    void seekFailed();
    void videoSizeChanged(int width, int height);
    void fileLoaded(qint64 entry, double seconds, bool hasVideo);
    void fileFailed(qint64 entry, const QString& reason);
    void endReached(qint64 entry);

private:
    struct FreeDeleter
    {
        void operator()(uchar* p) const { std::free(p); }
    };
    using Clock = std::chrono::steady_clock;

    static void updateCallback(void* context);
    void refresh();
    void renderLoop();
    // A new frame, or with `again` the one last rendered, into the frame buffer; true for a new
    // one, or with `again` once it is rendered anew.
    bool renderFrame(bool again = false);
    static bool isFresh(const mpv_render_frame_info& info);
    // The size to render at: the sink's choice while the display refresh paces the film.
    QSize targetSize() const;
    bool renderTo(uchar* target, int width, int height, size_t lineBytes);
    void deliver();

    ICaptureCB* const sink;
    FilmSource* const q;
    mpv_handle* mpv = nullptr;
    mpv_render_context* render = nullptr;
    std::unique_ptr<FilmSourceDelegate> delegate;
    std::unique_ptr<DisplayLink> link;
    std::unique_ptr<TrickPlayDecoder> trick;
    QByteArray file; // the current film's path (GUI thread)
    qint64 entry = -1; // the player's playlist entry of the current file (GUI thread)
    // The target of a seek the player has not completed yet, NaN when none: the player reports
    // its old position until it gets round to the seek.
    std::atomic<double> seekTarget;
    std::atomic<bool> awaitingSeek { false };
    std::atomic<Clock::rep> seekIssued { 0 };
    std::atomic<bool> sawFrame { false };

    // Guarded by frameMutex: everything the two rendering threads share.
    std::mutex frameMutex;
    std::condition_variable frameWake;
    bool quit = false;
    bool linkActive = false;
    bool updatePending = false;
    bool framePending = false;
    bool deliveryOwed = false;
    bool deliveredSinceSeek = false;
    bool hasFrame = false;
    // Owed once the display refresh stops on a frame rendered smaller.
    bool fullRenderOwed = false;
    bool firstFrameOwed = false; // a new film's first frame went to the scratch target
    int videoWidth = 0;
    int videoHeight = 0;
    // The buffer's picture and the film size it was rendered from.
    int frameWidth = 0;
    int frameHeight = 0;
    QSize renderedFrom;
    size_t stride = 0;
    std::unique_ptr<uchar, FreeDeleter> pixels;
    static constexpr int scratchSide = 16;
    alignas(64) std::array<uchar, scratchSide * scratchSide * 4> scratch {};
    Clock::time_point lastDelivery;
    std::thread renderThread;
};
