#pragma once

// Reading written movies back with libavformat, for the tests that check what a recording holds.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QColor>
#include <QString>

#include <vector>

struct DecodedFrame
{
    qint64 ptsUs;
    QColor centre;
};

// A movie opened with libavformat, with a decoder for each of its tracks.
class MovieReader
{
public:
    explicit MovieReader(const QString& path);
    ~MovieReader();
    MovieReader(const MovieReader&) = delete;
    MovieReader& operator=(const MovieReader&) = delete;

    bool isOpen() const { return format && videoIndex >= 0; }
    bool hasSound() const { return audioIndex >= 0; }
    const AVCodecParameters* videoTrack() const { return format->streams[videoIndex]->codecpar; }
    const AVCodecParameters* audioTrack() const { return format->streams[audioIndex]->codecpar; }

    // Decodes to the end: every picture, and every sample of the sound.
    void decodeAll(std::vector<DecodedFrame>* frames, std::vector<float>* samples);
    // The first picture at or after the time, reached by seeking.
    QColor colourAfterSeek(qint64 ptsUs);

    AVFormatContext* format = nullptr;

private:
    int videoIndex = -1;
    int audioIndex = -1;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    SwsContext* scaler = nullptr;

    void decodePacket(const AVPacket* packet, std::vector<DecodedFrame>* frames, std::vector<float>* samples);
    qint64 ptsUs(const AVFrame* frame, int index) const;
    QColor centre(const AVFrame* frame);
};

// The movie at path decodes to the given number of pictures.
bool decodesFrames(const QString& path, int count);

// When each track of a movie ends and how its pictures begin, read from the packets.
struct MovieTiming
{
    double videoEndS = -1;
    double audioEndS = -1;
    std::vector<double> firstFrameGapsS; // between the first pictures
    bool increasing = true; // every track's decoding times strictly increase
};
MovieTiming movieTiming(const QString& path);

// What `ffmpeg -v error` says while decoding the whole movie: nothing for a clean one.
QString ffmpegErrors(const QString& path);
