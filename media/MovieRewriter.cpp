/*
 * Copies queued movies one after another into ordinary files and puts each copy in the place of
 * its original. Callers only change the queue and flags under the mutex; the single worker takes a
 * name out, works without the lock, and then clears the current name and wakes everyone who waits.
 * A copy goes through a hidden file, is flushed to the disk and then renamed, and a failure on the
 * way removes that file and leaves the original as it was.
 */
#include "media/MovieRewriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

namespace {

QString ffmpegError(const QString& what, int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_make_error_string(text, sizeof text, error);
    return QStringLiteral("%1: %2").arg(what, QString::fromLocal8Bit(text));
}

std::string fileName(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// Copies the packets without decoding them and returns an empty string on success, else the
// message. Each stage runs only while the error is empty, so every path reaches the clean-up at
// the end.
QString remux(const QString& from, const QString& to, const std::atomic<bool>& stop)
{
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    const QByteArray fromName = QFile::encodeName(from);
    const QByteArray toName = QFile::encodeName(to);
    QString error;
    int ret = avformat_open_input(&in, fromName.constData(), nullptr, nullptr);
    if (ret < 0) {
        error = ffmpegError(QStringLiteral("Could not read %1").arg(from), ret);
    } else if ((ret = avformat_find_stream_info(in, nullptr)) < 0) {
        error = ffmpegError(QStringLiteral("Could not read %1").arg(from), ret);
    } else if ((ret = avformat_alloc_output_context2(&out, nullptr, "mov", toName.constData())) < 0) {
        error = ffmpegError(QStringLiteral("Could not create %1").arg(to), ret);
    }
    for (unsigned i = 0; error.isEmpty() && i < in->nb_streams; ++i) {
        AVStream* stream = avformat_new_stream(out, nullptr);
        if (!stream || (ret = avcodec_parameters_copy(stream->codecpar, in->streams[i]->codecpar)) < 0) {
            error
                = ffmpegError(QStringLiteral("Could not create %1").arg(to), stream ? ret : AVERROR(ENOMEM));
            break;
        }
        stream->time_base = in->streams[i]->time_base;
    }
    if (error.isEmpty() && (ret = avio_open(&out->pb, toName.constData(), AVIO_FLAG_WRITE)) < 0)
        error = ffmpegError(QStringLiteral("Could not create %1").arg(to), ret);
    if (error.isEmpty()) {
        AVDictionary* options = nullptr;
        // With this flag the muxer moves the index to the front while the trailer is written, so
        // the trailer step can take long for a big movie.
        av_dict_set(&options, "movflags", "+faststart", 0);
        ret = avformat_write_header(out, &options);
        av_dict_free(&options);
        if (ret < 0)
            error = ffmpegError(QStringLiteral("Could not write %1").arg(to), ret);
    }
    // The fragments' reader leaves durations unset, and the last sample of a track would then be
    // cut off by the movie's edit list: give each sample the step before it.
    std::vector<int64_t> lastDts(in ? in->nb_streams : 0, AV_NOPTS_VALUE);
    std::vector<int64_t> lastStep(lastDts.size(), 0);
    while (error.isEmpty() && !stop && (ret = av_read_frame(in, packet)) >= 0) {
        AVStream* source = in->streams[packet->stream_index];
        int64_t& previous = lastDts[packet->stream_index];
        int64_t& step = lastStep[packet->stream_index];
        // With decoding times 0, 512 and 1024, the second and third packets get 512, while the
        // first has no step before it and keeps 0. A missing or non-rising time leaves the last
        // step in force.
        if (previous != AV_NOPTS_VALUE && packet->dts != AV_NOPTS_VALUE && packet->dts > previous)
            step = packet->dts - previous;
        previous = packet->dts;
        if (packet->duration <= 0)
            packet->duration = step;
        // Writing the header may have changed the output stream's time base from the one
        // requested, so the times are converted to what it is now.
        av_packet_rescale_ts(packet, source->time_base, out->streams[packet->stream_index]->time_base);
        // The byte position belongs to the source file and means nothing in the new one.
        packet->pos = -1;
        // This call takes over the packet's data and leaves the packet blank, so it can be read
        // into again without being unreferenced.
        if ((ret = av_interleaved_write_frame(out, packet)) < 0)
            error = ffmpegError(QStringLiteral("Could not write %1").arg(to), ret);
    }
    if (error.isEmpty() && stop)
        error = QStringLiteral("Gave up rewriting %1").arg(from);
    // Reading ends normally with AVERROR_EOF; a different code means the source broke off, and the
    // copy must not pass as complete.
    if (error.isEmpty() && ret != AVERROR_EOF)
        error = ffmpegError(QStringLiteral("Could not read %1").arg(from), ret);
    if (error.isEmpty() && (ret = av_write_trailer(out)) < 0)
        error = ffmpegError(QStringLiteral("Could not write %1").arg(to), ret);
    // Closing writes out what is still buffered, so it can fail as well; its error is reported
    // only if nothing failed earlier.
    if (out && out->pb && (ret = avio_closep(&out->pb)) < 0 && error.isEmpty())
        error = ffmpegError(QStringLiteral("Could not write %1").arg(to), ret);
    avformat_free_context(out);
    avformat_close_input(&in);
    av_packet_free(&packet);
    return error;
}

} // namespace

MovieRewriter& MovieRewriter::instance()
{
    static MovieRewriter rewriter;
    return rewriter;
}

MovieRewriter::~MovieRewriter()
{
    shutdown();
}

QString MovieRewriter::partName(const QString& path)
{
    const QFileInfo info(path);
    // "/m/a.mov" becomes "/m/.a.mov.part". Staying in the same folder keeps both names on one file
    // system, which the final rename needs.
    return info.dir().filePath(QStringLiteral(".%1.part").arg(info.fileName()));
}

void MovieRewriter::rewrite(const QString& path)
{
    std::string name = fileName(path);
    std::lock_guard<std::mutex> lock(mutex);
    if (stopping)
        return;
    queue.push_back(std::move(name));
    // The thread starts with the first movie, so a run without any has none.
    if (!worker.joinable())
        worker = std::thread([this] { run(); });
    changed.notify_all();
}

// Paths are compared byte by byte, so path has to be spelled as it was for rewrite(). The flag is
// read only during the copying; a rewrite already past that finishes its rename, and the wait
// below covers this case too.
void MovieRewriter::cancel(const QString& path)
{
    const std::string name = fileName(path);
    std::unique_lock<std::mutex> lock(mutex);
    queue.erase(std::remove(queue.begin(), queue.end(), name), queue.end());
    if (current == name)
        stopCurrent = true;
    changed.wait(lock, [&] { return current != name; });
}

bool MovieRewriter::isPending(const QString& path) const
{
    const std::string name = fileName(path);
    std::lock_guard<std::mutex> lock(mutex);
    return current == name || std::find(queue.begin(), queue.end(), name) != queue.end();
}

bool MovieRewriter::waitForIdle(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, timeout, [this] { return queue.empty() && current.empty(); });
}

void MovieRewriter::shutdown(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    if (!changed.wait_for(lock, timeout, [this] { return queue.empty() && current.empty(); })) {
        qDebug() << "MovieRewriter: gave up" << queue.size() + (current.empty() ? 0 : 1)
                 << "rewrites, their movies stay fragmented";
        queue.clear();
        stopCurrent = true;
    }
    // Set only after the wait, so movies queued during it are still accepted and waited for.
    stopping = true;
    changed.notify_all();
    // The worker needs the mutex to finish its movie and to see the flag, so joining with the lock
    // held would never end. A second call finds no thread to join.
    lock.unlock();
    if (worker.joinable())
        worker.join();
}

void MovieRewriter::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return !queue.empty() || stopping; });
        // Woken with an empty queue, the worker can only be stopping; movies still queued are done
        // first.
        if (queue.empty())
            return;
        current = queue.front();
        queue.pop_front();
        // Cleared under the same lock that sets current, so a stop meant for the previous movie
        // cannot hit this one.
        stopCurrent = false;
        const QString path = QFile::decodeName(QByteArray::fromStdString(current));
        lock.unlock();

        const QString part = partName(path);
        QString error = remux(path, part, stopCurrent);
        // On the disk before it replaces the original, so that not even a power cut right after
        // the rename can take the movie.
        QFile written(part);
        // Opened for reading as well, because WriteOnly alone would make QFile empty the finished
        // copy.
        if (error.isEmpty() && (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0))
            error = QStringLiteral("could not flush %1").arg(part);
        written.close();
        // std::rename replaces an existing file in one step, whereas QFile::rename refuses when
        // the target exists.
        if (error.isEmpty()
            && std::rename(QFile::encodeName(part).constData(), QFile::encodeName(path).constData()) != 0)
            error = QStringLiteral("could not rename %1").arg(part);
        if (!error.isEmpty()) {
            QFile::remove(part);
            qDebug().noquote() << "MovieRewriter: kept the fragmented movie," << error;
        }

        lock.lock();
        current.clear();
        changed.notify_all();
    }
}
