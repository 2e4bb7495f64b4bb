/*
 * Decodes movies through libavformat and libavcodec so that tests can compare timestamps, centre
 * colours and sound samples. The constructor opens the file and a decoder per track; packets then
 * pass through decodePacket, which appends to whichever lists the caller supplied. Full decoding
 * and seeking share one read position and the same decoders, so each call moves the state the next
 * one starts from. The free functions below open the file for themselves or run the ffmpeg
 * program.
 */
#include "tests/support/MovieReader.h"

#include <QFile>
#include <QProcess>

#include <algorithm>

MovieReader::MovieReader(const QString& path)
{
    // A failed open leaves format null and both indexes at -1, which is what isOpen() tests; check
    // it before decoding.
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return;
    avformat_find_stream_info(format, nullptr);
    videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    for (int index : { videoIndex, audioIndex }) {
        if (index < 0)
            continue;
        const AVCodecParameters* parameters = format->streams[index]->codecpar;
        // A reference, so the new context lands in the member that the destructor frees.
        AVCodecContext*& codec = index == videoIndex ? video : audio;
        codec = avcodec_alloc_context3(avcodec_find_decoder(parameters->codec_id));
        avcodec_parameters_to_context(codec, parameters);
        avcodec_open2(codec, codec->codec, nullptr);
    }
}

// Each of these calls accepts null, so a movie that failed to open or has no sound is released the
// same way.
MovieReader::~MovieReader()
{
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    avformat_close_input(&format);
    sws_freeContext(scaler);
}

void MovieReader::decodeAll(std::vector<DecodedFrame>* frames, std::vector<float>* samples)
{
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        decodePacket(packet, frames, samples);
        av_packet_unref(packet);
    }
    // The null packet drains the decoders, which may still hold delayed pictures once the file has
    // ended.
    decodePacket(nullptr, frames, samples);
    av_packet_free(&packet);
}

QColor MovieReader::colourAfterSeek(qint64 ptsUs)
{
    const AVStream* stream = format->streams[videoIndex];
    // The time is converted to the stream's units: 500000 us at a time base of 1/12800 is 6400.
    // Seeking backward lands on an earlier or equal key frame, where decoding can start.
    av_seek_frame(format, videoIndex, av_rescale_q(ptsUs, AVRational { 1, 1000000 }, stream->time_base),
        AVSEEK_FLAG_BACKWARD);
    // Drops pictures buffered before the seek, and lets a drained decoder accept packets again.
    avcodec_flush_buffers(video);
    AVPacket* packet = av_packet_alloc();
    std::vector<DecodedFrame> frames;
    QColor found;
    while (!found.isValid() && av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex)
            decodePacket(packet, &frames, nullptr);
        av_packet_unref(packet);
        for (const DecodedFrame& frame : frames) {
            // Pictures between the key frame and the wanted time are decoded but passed over. If
            // none reaches it, the colour stays invalid.
            if (frame.ptsUs >= ptsUs && !found.isValid())
                found = frame.centre;
        }
    }
    av_packet_free(&packet);
    return found;
}

void MovieReader::decodePacket(
    const AVPacket* packet, std::vector<DecodedFrame>* frames, std::vector<float>* samples)
{
    const bool isVideo = !packet || packet->stream_index == videoIndex;
    for (AVCodecContext* codec : { video, audio }) {
        // A packet goes to one decoder, a null one to both.
        if (!codec || (packet && codec != (isVideo ? video : audio)))
            continue;
        if (avcodec_send_packet(codec, packet) < 0)
            continue;
        AVFrame* frame = av_frame_alloc();
        // One packet can yield no picture or several, so read until the decoder has nothing ready.
        while (avcodec_receive_frame(codec, frame) >= 0) {
            if (codec == video && frames)
                frames->push_back({ ptsUs(frame, videoIndex), centre(frame) });
            // Reads the first plane as 32-bit floats, so the decoder must output float samples;
            // planar sound gives its first channel.
            if (codec == audio && samples)
                samples->insert(samples->end(), reinterpret_cast<float*>(frame->data[0]),
                    reinterpret_cast<float*>(frame->data[0]) + frame->nb_samples);
        }
        av_frame_free(&frame);
    }
}

qint64 MovieReader::ptsUs(const AVFrame* frame, int index) const
{
    return av_rescale_q(
        frame->best_effort_timestamp, format->streams[index]->time_base, AVRational { 1, 1000000 });
}

QColor MovieReader::centre(const AVFrame* frame)
{
    // Reuses the scaler while size and format stay the same, otherwise replaces it, so the result
    // must be stored back.
    scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format),
        frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
    std::vector<uint8_t> rgb(size_t(frame->width) * frame->height * 3);
    uint8_t* planes[] = { rgb.data() };
    const int strides[] = { frame->width * 3 };
    sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    // Rows are packed without padding: at 160x120 the centre is pixel 60 * 160 + 80 = 9680, byte
    // 29040.
    const uint8_t* pixel = rgb.data() + (size_t(frame->height / 2) * frame->width + frame->width / 2) * 3;
    return QColor(pixel[0], pixel[1], pixel[2]);
}

bool decodesFrames(const QString& path, int count)
{
    MovieReader movie(path);
    std::vector<DecodedFrame> frames;
    if (movie.isOpen())
        movie.decodeAll(&frames, nullptr);
    return int(frames.size()) == count;
}

MovieTiming movieTiming(const QString& path)
{
    MovieTiming timing;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return timing;
    avformat_find_stream_info(format, nullptr);
    std::vector<int64_t> lastDts(format->nb_streams, AV_NOPTS_VALUE);
    std::vector<double> videoStarts;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        const double startS = packet->pts * av_q2d(stream->time_base);
        const double endS = (packet->pts + packet->duration) * av_q2d(stream->time_base);
        int64_t& last = lastDts[size_t(packet->stream_index)];
        // Equal decoding times count as a failure too; the first packet of a stream has nothing to
        // compare with.
        if (last != AV_NOPTS_VALUE && packet->dts <= last)
            timing.increasing = false;
        last = packet->dts;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            timing.videoEndS = std::max(timing.videoEndS, endS);
            if (videoStarts.size() < 8)
                videoStarts.push_back(startS);
        } else if (stream->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
            timing.audioEndS = std::max(timing.audioEndS, endS);
        }
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    // Packets come in decoding order, which can differ from display order: starts 0, 0.1, 0.05
    // sort to gaps of 0.05 each.
    std::sort(videoStarts.begin(), videoStarts.end());
    for (size_t i = 1; i < videoStarts.size(); ++i)
        timing.firstFrameGapsS.push_back(videoStarts[i] - videoStarts[i - 1]);
    return timing;
}

QString ffmpegErrors(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
        { QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
            path, QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-") });
    // Also false when ffmpeg could not be started, so that is reported as text, not as a clean
    // movie.
    if (!ffmpeg.waitForFinished(60000))
        return QStringLiteral("ffmpeg did not finish");
    const QString said = QString::fromLocal8Bit(ffmpeg.readAll()).trimmed();
    return ffmpeg.exitCode() == 0 ? said : QStringLiteral("exit %1: %2").arg(ffmpeg.exitCode()).arg(said);
}
