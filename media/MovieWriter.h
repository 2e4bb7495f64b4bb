#pragma once

#include <QObject>
#include <QSize>
#include <QString>

#include <memory>

// A QuickTime movie with an H.264 video track (yuv420p) and an AAC mono 44100 Hz track, written
// from real-time inputs. Callers only queue: encoding and muxing run on the writer's own thread;
// a video frame that would overflow the bounded queue is dropped and counted, never waited for.
// Media times are microseconds. All members are safe to call from any thread.
//
// While writing, the file is a fragmented movie that stays playable up to its last fragment
// (about a second) if the program dies. finishWriting() completes it, and MovieRewriter then turns
// it into an ordinary movie in the background.
class MovieWriter : public QObject
{
    Q_OBJECT

public:
    enum class Status { Unknown, Writing, Completed, Failed };

    // The x264 preset used unless setVideoPreset() chooses another.
    static const char* const defaultVideoPreset;

    MovieWriter(const QString& path, QSize videoSize, QObject* parent = nullptr);
    ~MovieWriter() override; // finishes a movie still being written

    Status status() const;
    bool isWriting() const { return status() == Status::Writing; }
    QString path() const;
    QSize videoSize() const;

    // An x264 preset name ("ultrafast", "veryfast", ...); only before startWriting().
    void setVideoPreset(const QString& preset);

    // Opens the file and the encoders; false (and failed()) when that is impossible.
    bool startWriting();
    // The source time that becomes time zero of the movie.
    void startSession(qint64 sourceTimeUs);
    // Takes a packed-or-strided RGB888 picture into a pool buffer: converted there to the
    // encoder's layout on the calling thread at the movie size, else copied for the writer's
    // thread to scale. False when the frame was dropped (queue full, or not writing).
    bool appendVideoFrame(const uchar* rgb, int width, int height, int bytesPerLine, qint64 ptsUs);
    // Signed 16-bit mono samples at 44100 Hz starting at ptsUs. False when not writing.
    bool appendAudio(const qint16* samples, int frameCount, qint64 ptsUs);
    // Drains the queues and completes the file; blocks until it is complete and closed, a playable
    // movie, and queues its rewrite into an ordinary one.
    void finishWriting();

    int droppedFrames() const;
    QString errorString() const;

signals:
    // Emitted once, from whichever thread noticed, with FFmpeg's error text.
    void failed(const QString& reason);

private:
    class Private;
    std::unique_ptr<Private> d;
};
