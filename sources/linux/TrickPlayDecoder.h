#pragma once

#include <QByteArray>
#include <QSize>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ICaptureCB;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

// Trick play's own decoder of the loaded film (FFmpeg), for pictures near the moving position
// that the player's seeks cannot give: each of those decodes from the key frame before its
// target, which may lie hundreds of frames back. Forward, it decodes on from where it is and
// jumps to the last key frame before the position once that lies ahead; while it cannot keep up
// with the position, it hands over what it has every 150 ms. Reverse, it decodes a stretch below
// the position once, keeps a picture every few steps and hands them over as the position passes
// them, while it decodes the stretch below that.
//
// Pictures go to the sink from the decoder's own thread as RGB32 at the size asked for. follow()
// and stop() belong to one thread (the GUI thread); stop() returns once no picture is in flight.
class TrickPlayDecoder
{
public:
    explicit TrickPlayDecoder(ICaptureCB* sink);
    ~TrickPlayDecoder(); // stops and joins the thread
    TrickPlayDecoder(const TrickPlayDecoder&) = delete;
    TrickPlayDecoder& operator=(const TrickPlayDecoder&) = delete;

    // Shows the frame nearest `seconds` (from the film's start) from now on; the first call after
    // stop() only sets out from there, showing nothing. False once the file proved unusable here
    // (not a file FFmpeg decodes, no video, a picture the player turns): seek instead.
    bool follow(const QByteArray& file, double seconds, bool backwards, QSize pictureSize);
    void stop();
    // Stops; the next session opens its file anew, whatever it was before.
    void forgetFile();

private:
    struct Film;
    struct Kept
    {
        double seconds;
        AVFrame* frame;
    };
    // A stretch of the film decoded for reverse play, its pictures in rising order.
    struct Stretch
    {
        double from = 0;
        double to = 0;
        bool seeked = false;
        bool done = false;
        std::vector<Kept> pictures;
    };
    enum class Next { Work, Wait };
    using Clock = std::chrono::steady_clock;

    void run();
    bool open(const QByteArray& file);
    void close();
    void endSession();
    Next forwardStep(double target);
    Next reverseStep(double target);
    // The stretch that ends at `to`, or as much of it as reverse keeps at a time.
    Stretch stretchBelow(double to) const;
    // Decodes on into the stretch; done once it reaches its end or `limit`.
    void fill(Stretch& stretch, double limit);
    void skipUntil(double seconds);
    void seekTo(double seconds);
    // The next frame in presentation order, nullptr at the end; its time in `seconds`.
    AVFrame* decodeNext(double& seconds);
    double keyFrameBefore(double seconds) const; // NaN when the file has no index
    AVFrame* keep(const AVFrame* frame);
    void deliver(const AVFrame* frame, double seconds);
    static void freeStretch(Stretch& stretch);

    ICaptureCB* const sink;

    // Guarded by mutex: the request of the GUI thread and the worker's state it waits on.
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable idle;
    bool quit = false;
    bool active = false;
    bool busy = false;
    bool fresh = false; // a session begins: nothing shown yet
    bool reopen = false;
    QByteArray requestedFile;
    QByteArray unusableFile;
    double requestedStart = 0;
    double requestedSeconds = 0;
    bool requestedReverse = false;
    QSize requestedSize;
    uint64_t requestCount = 0;

    // The worker's own.
    std::unique_ptr<Film> film;
    QByteArray openFile;
    bool reverse = false;
    QSize size;
    double start = 0;
    double decoded = 0; // time of the frame last decoded, forward
    double shown = 0; // time of the picture shown last
    double followed = 0; // the position asked for last
    bool jumped = false;
    Clock::time_point lastDelivery;
    Stretch current;
    Stretch below;
    struct FreeDeleter
    {
        void operator()(uint8_t* p) const { std::free(p); }
    };
    std::unique_ptr<uint8_t, FreeDeleter> pixels;
    size_t stride = 0;
    QSize pixelsSize;
    SwsContext* toPicture = nullptr;
    SwsContext* toKept = nullptr;
    std::thread thread;
};
