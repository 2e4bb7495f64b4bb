/*
 * Opens a movie, copies its container and track properties into a plain result, counts its video
 * packets and then test-decodes near its end; a movie that does not open gives the default result
 * with opened false.
 */
#include "MovieProbe.h"

#include "tests/support/MovieReader.h"

MovieProbe MovieProbe::of(const QString& path)
{
    MovieProbe result;
    MovieReader movie(path);
    if (!movie.isOpen())
        return result;
    result.opened = true;
    AVFormatContext* format = movie.format;
    if (const AVDictionaryEntry* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0))
        result.brand = QString::fromLatin1(brand->value).trimmed();
    const AVCodecParameters* video = movie.videoTrack();
    result.videoCodec = QString::fromLatin1(avcodec_get_name(video->codec_id));
    result.videoSize = QSize(video->width, video->height);
    if (movie.hasSound()) {
        const AVCodecParameters* audio = movie.audioTrack();
        result.audioCodec = QString::fromLatin1(avcodec_get_name(audio->codec_id));
        result.sampleRate = audio->sample_rate;
        result.channels = audio->ch_layout.nb_channels;
    }
    // AV_TIME_BASE counts microseconds, so 12500000 gives 12.5 s; an unknown duration is negative
    // and becomes 0.
    result.durationS = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;

    // Counting packets rather than decoding them keeps an hour's movies cheap to check; the
    // decoder then proves the end of the file sound.
    const int videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == videoIndex)
            ++result.videoFrames;
        // Each packet's data must be released before the packet is filled again, or the whole
        // movie's data would leak.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // A movie of 12.5 s is tested from 11.5 s, one shorter than a second from its start.
    const qint64 lastSecondUs = qMax<qint64>(0, format->duration - AV_TIME_BASE);
    result.endDecodes = result.videoFrames > 0 && movie.colourAfterSeek(lastSecondUs).isValid();
    return result;
}
