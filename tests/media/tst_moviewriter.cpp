/*
 * Records short movies with MovieWriter and decodes them again to check frame counts, order,
 * colours and sound. Finishing a recording queues a rewrite of the file in the shared
 * MovieRewriter, so a test that looks at the final layout waits for it to be idle, and cleanup
 * waits after each test. Other tests provoke failures: paths that cannot be written, a full disk,
 * a burst beyond the encoder's speed and odd time stamps. Two run the recorder program as a
 * separate process, because they need a writer that is killed while it works.
 */
#include "media/MovieWriter.h"

#include "media/MovieRewriter.h"
#include "tests/support/MovieReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QColor>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Indexed by the second of the movie, so a decoded frame's time tells which colour it must have.
const QColor secondColours[] = { Qt::red, Qt::green, Qt::blue };

// Compares channel by channel with some tolerance, because the conversion to YUV and the lossy
// encoding shift colours a little.
bool near(const QColor& a, const QColor& b)
{
    const int tolerance = 24;
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

// Appends until accepted: the tests that check content must not lose frames to a busy encoder.
void appendFrame(
    MovieWriter& writer, const std::vector<uchar>& rgb, QSize size, int bytesPerLine, qint64 ptsUs)
{
    // The writer refuses a frame when its queue is full, so this waits a millisecond and offers
    // the same frame again. Acceptance is the only way out of the loop, so the writer must have
    // been started and still be writing.
    while (!writer.appendVideoFrame(rgb.data(), size.width(), size.height(), bytesPerLine, ptsUs))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Bytes beyond the pixels of a row stay zero. With 320 pixels and 20 bytes of padding a row takes
// 980 bytes, and a writer that assumed 960 would give a skewed picture.
std::vector<uchar> solidPicture(QSize size, int bytesPerLine, const QColor& colour)
{
    std::vector<uchar> rgb(size_t(bytesPerLine) * size.height(), 0);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            uchar* pixel = rgb.data() + size_t(y) * bytesPerLine + x * 3;
            pixel[0] = uchar(colour.red());
            pixel[1] = uchar(colour.green());
            pixel[2] = uchar(colour.blue());
        }
    }
    return rgb;
}

// Noise costs the encoder far more than a flat colour.
std::vector<uchar> noisePicture(QSize size)
{
    std::vector<uchar> rgb(size_t(size.width()) * 3 * size.height());
    // A fixed seed gives the same noise on each run.
    quint32 state = 12345;
    for (uchar& byte : rgb) {
        state = state * 1664525u + 1013904223u;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods.
        byte = uchar(state >> 24);
    }
    return rgb;
}

// The names of the file's top-level boxes: an ordinary movie has no fragments ("moof").
QByteArrayList topLevelBoxes(const QString& path)
{
    // Walks from box to box by the sizes in their headers, without reading the contents. A file
    // that cannot be opened gives an empty list, and a damaged header ends the walk with the names
    // found so far.
    QFile file(path);
    QByteArrayList boxes;
    if (!file.open(QIODevice::ReadOnly))
        return boxes;
    while (!file.atEnd()) {
        // 16 bytes cover the longest header needed here: a 32-bit size, the name and, if that size
        // is 1, a 64-bit size after the name. The last box may be shorter than that, but a header
        // has at least 8 bytes.
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            break;
        quint64 size = qFromBigEndian<quint32>(header.constData());
        if (size == 1 && header.size() == 16)
            size = qFromBigEndian<quint64>(header.constData() + 8);
        boxes << header.mid(4, 4);
        // The size counts from the start of the box, so the bytes just read are taken back first:
        // after reading 16 bytes at offset 0, a box of 32 bytes leads to 16 - 16 + 32 = 32. A size
        // below 8 could not even hold the header and would stall the walk.
        if (size < 8 || !file.seek(file.pos() - header.size() + qint64(size)))
            break;
    }
    return boxes;
}

} // namespace

class TestMovieWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        av_log_set_level(AV_LOG_ERROR);
        QVERIFY(dir.isValid());
    }

    // Runs after each test, so that no rewrite is still at work when the next test starts or the
    // folder is deleted.
    void cleanup() { QVERIFY(MovieRewriter::instance().waitForIdle()); }

    // The movie is 320 by 240 in each case, so the last two rows also need scaling. Padding is the
    // number of extra bytes at the end of a picture row: 200 pixels and 4 bytes make 604.
    void writesMovie_data()
    {
        QTest::addColumn<QSize>("frameSize");
        QTest::addColumn<int>("padding");
        QTest::newRow("movie size") << QSize(320, 240) << 0;
        QTest::newRow("padded rows") << QSize(320, 240) << 20;
        QTest::newRow("larger frames") << QSize(640, 480) << 0;
        QTest::newRow("smaller frames") << QSize(200, 150) << 4;
    }

    void writesMovie()
    {
        QFETCH(QSize, frameSize);
        QFETCH(int, padding);
        const QString path = dir.filePath(QStringLiteral("%1.mov").arg(QTest::currentDataTag()));
        const QSize movieSize(320, 240);
        // The session does not start at zero, so the checks below also show that movie times count
        // from the session start.
        const qint64 startUs = 5000000;
        {
            MovieWriter writer(path, movieSize);
            QVERIFY(writer.startWriting());
            QCOMPARE(writer.status(), MovieWriter::Status::Writing);
            writer.startSession(startUs);
            const int bytesPerLine = frameSize.width() * 3 + padding;
            std::vector<qint16> tone(1024);
            qint64 audioFrames = 0;
            for (int second = 0; second < 3; ++second) {
                const std::vector<uchar> picture
                    = solidPicture(frameSize, bytesPerLine, secondColours[second]);
                for (int i = 0; i < 30; ++i) {
                    const qint64 ptsUs = (second * 30 + i) * 1000000 / 30;
                    appendFrame(writer, picture, frameSize, bytesPerLine, startUs + ptsUs);
                    // Keeps the sound level with the picture by appending blocks of 1024 samples
                    // until the next one would start after this frame. Frame 0 takes the block at
                    // 0 us; frame 1 at 33333 us takes the one at 23219 us and leaves the one at
                    // 46439 us for frame 2.
                    for (; audioFrames * 1000000 / 44100 <= ptsUs; audioFrames += qint64(tone.size())) {
                        // A 440 Hz sine at half of full scale, 16384 of 32768; the loudness check
                        // below relies on that. Counting from audioFrames keeps the wave
                        // continuous across blocks.
                        for (size_t s = 0; s < tone.size(); ++s)
                            tone[s] = qint16(16384 * std::sin(2 * M_PI * 440 * (audioFrames + s) / 44100.0));
                        // Sound is not offered again as frames are: a refused block fails the
                        // test.
                        QVERIFY(writer.appendAudio(
                            tone.data(), int(tone.size()), startUs + audioFrames * 1000000 / 44100));
                    }
                }
            }
            writer.finishWriting();
            QCOMPARE(writer.status(), MovieWriter::Status::Completed);
            QVERIFY(!writer.appendVideoFrame(solidPicture(frameSize, bytesPerLine, Qt::red).data(),
                frameSize.width(), frameSize.height(), bytesPerLine, startUs + 3000000));
        }
        // Whether the rewrite has begun, runs or is done, the path holds the whole movie.
        do
            QVERIFY(decodesFrames(path, 90));
        while (MovieRewriter::instance().isPending(path));
        QVERIFY(MovieRewriter::instance().waitForIdle());
        // The finished file must be an ordinary movie with its index ahead of the media data, and
        // the rewriter's partial file must be gone.
        const QByteArrayList boxes = topLevelBoxes(path);
        QVERIFY2(!boxes.contains("moof") && boxes.indexOf("moov") < boxes.indexOf("mdat"), boxes.join(' '));
        QVERIFY(!QFile::exists(MovieRewriter::partName(path)));

        MovieReader movie(path);
        QVERIFY(movie.isOpen());
        QVERIFY(movie.hasSound());
        QVERIFY(QByteArray(movie.format->iformat->name).contains("mov"));
        QCOMPARE(movie.videoTrack()->codec_id, AV_CODEC_ID_H264);
        QCOMPARE(movie.videoTrack()->width, movieSize.width());
        QCOMPARE(movie.videoTrack()->height, movieSize.height());
        QCOMPARE(movie.videoTrack()->format, int(AV_PIX_FMT_YUV420P));
        QCOMPARE(movie.audioTrack()->codec_id, AV_CODEC_ID_AAC);
        QCOMPARE(movie.audioTrack()->ch_layout.nb_channels, 1);
        QCOMPARE(movie.audioTrack()->sample_rate, 44100);
        // The container's duration is in microseconds: three seconds, give or take a tenth.
        QVERIFY2(std::abs(movie.format->duration - 3000000) < 100000,
            qPrintable(QString::number(movie.format->duration)));

        std::vector<DecodedFrame> frames;
        std::vector<float> samples;
        movie.decodeAll(&frames, &samples);
        QCOMPARE(int(frames.size()), 90);
        for (const DecodedFrame& frame : frames) {
            // A frame at 1966666 us belongs to second 1, which is green. The clamp keeps a time
            // slightly outside the three seconds from indexing past the colours.
            const int second = int(std::clamp<qint64>(frame.ptsUs / 1000000, 0, 2));
            QVERIFY2(near(frame.centre, secondColours[second]),
                qPrintable(QStringLiteral("%1 at %2 us").arg(frame.centre.name()).arg(frame.ptsUs)));
        }
        // Three seconds are 132300 samples; a tenth of a second of difference leaves room for what
        // the AAC encoder adds at the ends.
        QVERIFY(std::abs(qint64(samples.size()) - 3 * 44100) < 4410);
        // Measures the middle second only, away from the codec's effects at the start and end. A
        // sine of amplitude 0.5 has a root mean square of 0.5 / sqrt(2), about 0.354.
        double power = 0;
        for (size_t i = 44100; i < 2 * 44100; ++i)
            power += double(samples[i]) * samples[i];
        QVERIFY(std::abs(std::sqrt(power / 44100) - 0.5 / std::sqrt(2.0)) < 0.05);

        // Seeks forwards and then back, so that both directions are tried.
        QVERIFY(near(movie.colourAfterSeek(2500000), Qt::blue));
        QVERIFY(near(movie.colourAfterSeek(500000), Qt::red));
    }

    void reportsUnwritableFolder_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing folder")
            << dir.filePath(QStringLiteral("missing/a.mov")) << QStringLiteral("No such file or directory");
        QTest::newRow("file as folder")
            << dir.filePath(QStringLiteral("plain/a.mov")) << QStringLiteral("Not a directory");
    }

    void reportsUnwritableFolder()
    {
        QFETCH(QString, path);
        QFETCH(QString, reason);
        // A plain file where the second path expects a folder, which makes the system answer "Not
        // a directory".
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();

        MovieWriter writer(path, QSize(320, 240));
        // Connected before the start, because the failure is signalled during that call.
        QSignalSpy failed(&writer, &MovieWriter::failed);
        QVERIFY(!writer.startWriting());
        QCOMPARE(writer.status(), MovieWriter::Status::Failed);
        QVERIFY2(writer.errorString().contains(reason), qPrintable(writer.errorString()));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), writer.errorString());

        // A failed writer has to tolerate the rest of the usual calls: it refuses the media, does
        // not start again, stays failed and does not signal a second time.
        writer.startSession(0);
        const std::vector<uchar> picture = solidPicture(QSize(320, 240), 960, Qt::red);
        const std::vector<qint16> sound(1024);
        QVERIFY(!writer.appendVideoFrame(picture.data(), 320, 240, 960, 0));
        QVERIFY(!writer.appendAudio(sound.data(), 1024, 0));
        QVERIFY(!writer.startWriting());
        writer.finishWriting();
        QCOMPARE(writer.status(), MovieWriter::Status::Failed);
        QCOMPARE(failed.count(), 1);
    }

    // A disk that fills up during the recording: the failure is reported once, and nothing more
    // is appended.
    void reportsFullDisk()
    {
        // On Linux this device can be opened, but writing to it fails as on a full disk.
        if (!QFile::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full");
        MovieWriter writer(QStringLiteral("/dev/full"), QSize(320, 240));
        QSignalSpy failed(&writer, &MovieWriter::failed);
        // The result is left unchecked, since buffering decides whether the first failing write
        // comes here or later.
        writer.startWriting();
        writer.startSession(0);
        const std::vector<uchar> picture = solidPicture(QSize(320, 240), 960, Qt::red);
        const std::vector<qint16> sound(1470);
        // Offers up to ten seconds of media but stops as soon as the failure shows. Refused frames
        // do not matter here, and the short pause gives the encoder time to reach a write.
        for (int i = 0; i < 300 && writer.status() == MovieWriter::Status::Writing; ++i) {
            writer.appendVideoFrame(picture.data(), 320, 240, 960, i * 1000000 / 30);
            writer.appendAudio(sound.data(), 1470, i * 1000000 / 30);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // The status is checked only after this call, so a write that fails no earlier than here
        // counts as well.
        writer.finishWriting();
        QCOMPARE(writer.status(), MovieWriter::Status::Failed);
        QVERIFY2(writer.errorString().contains(QLatin1String("No space left on device")),
            qPrintable(writer.errorString()));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!writer.appendVideoFrame(picture.data(), 320, 240, 960, 20000000));
    }

    // A burst faster than the encoder: the queue stays bounded, the caller is never held up, and
    // what was accepted is exactly what the movie holds. Noise through the slowest preset keeps the
    // encoder behind even where copying frames in is slow (ThreadSanitizer) and many cores encode.
    void dropsFramesThatOverflowTheQueue()
    {
        const QString path = dir.filePath(QStringLiteral("burst.mov"));
        const QSize size(640, 360);
        const int burst = 120;
        int accepted = 0;
        {
            MovieWriter writer(path, size);
            writer.setVideoPreset(QStringLiteral("veryslow"));
            QVERIFY(writer.startWriting());
            writer.startSession(0);
            const std::vector<uchar> picture = noisePicture(size);
            // Appends without waiting or retrying, unlike appendFrame, and counts each accepted
            // frame as one.
            for (int i = 0; i < burst; ++i)
                accepted += writer.appendVideoFrame(
                    picture.data(), size.width(), size.height(), size.width() * 3, i * 1000000 / 30);
            QVERIFY(writer.droppedFrames() > 0);
            // A refused frame must be counted as dropped exactly once: with 50 accepted, the
            // counter has to read 70.
            QCOMPARE(accepted + writer.droppedFrames(), burst);
            // The only trace of the drops outside the program.
            QTest::ignoreMessage(QtDebugMsg,
                qPrintable(
                    QStringLiteral("MovieWriter: %1 video frames dropped").arg(writer.droppedFrames())));
            // The message is expected from this call, so it had to be announced beforehand. The
            // count in it is final by then, as no frame follows the burst.
            writer.finishWriting();
            QCOMPARE(writer.status(), MovieWriter::Status::Completed);
        }
        MovieReader movie(path);
        QVERIFY(movie.isOpen());
        std::vector<DecodedFrame> frames;
        movie.decodeAll(&frames, nullptr);
        QCOMPARE(int(frames.size()), accepted);
    }

    // Time stamps that go backwards or repeat still give a movie with every frame in order.
    void acceptsUnorderedTimes()
    {
        const QString path = dir.filePath(QStringLiteral("unordered.mov"));
        const QSize size(320, 240);
        // The second 33333 repeats a time, 20000 goes back behind it, and 133333 comes twice.
        const qint64 times[] = { 0, 33333, 33333, 20000, 100000, 133333, 133333, 166666 };
        {
            MovieWriter writer(path, size);
            QVERIFY(writer.startWriting());
            writer.startSession(0);
            const std::vector<uchar> picture = solidPicture(size, size.width() * 3, Qt::red);
            for (qint64 ptsUs : times)
                appendFrame(writer, picture, size, size.width() * 3, ptsUs);
            writer.finishWriting();
            QCOMPARE(writer.status(), MovieWriter::Status::Completed);
        }
        MovieReader movie(path);
        QVERIFY(movie.isOpen());
        std::vector<DecodedFrame> frames;
        movie.decodeAll(&frames, nullptr);
        // Eight frames went in and eight must come out, each strictly later than the one before,
        // so the repeated and backward times must have been moved on.
        QCOMPARE(frames.size(), std::size(times));
        for (size_t i = 1; i < frames.size(); ++i)
            QVERIFY(frames[i].ptsUs > frames[i - 1].ptsUs);
    }

    // The slots a late frame leaves empty repeat the picture before it, not the late one, even
    // when the late one comes into the pool buffer that picture was in.
    void lateFrameRepeatsThePictureBeforeIt()
    {
        const QString path = dir.filePath(QStringLiteral("late.mov"));
        const QSize size(320, 240);
        {
            MovieWriter writer(path, size);
            QVERIFY(writer.startWriting());
            writer.startSession(0);
            const std::vector<uchar> red = solidPicture(size, size.width() * 3, Qt::red);
            // Fills slots 0 to 2 with red. Blue then goes straight to slot 6 at 200000 us, which
            // leaves slots 3 to 5 without a picture of their own.
            for (int slot = 0; slot < 3; ++slot)
                appendFrame(writer, red, size, size.width() * 3, slot * 1000000 / 30);
            // Long enough for the writer to have taken the red frames and freed their buffers.
            QTest::qWait(300);
            appendFrame(writer, solidPicture(size, size.width() * 3, Qt::blue), size, size.width() * 3,
                6 * 1000000 / 30);
            writer.finishWriting();
        }
        MovieReader movie(path);
        QVERIFY(movie.isOpen());
        std::vector<DecodedFrame> frames;
        movie.decodeAll(&frames, nullptr);
        // Three red frames, three repeats and the blue one; frames 0 to 5 must be red and only
        // frame 6 blue.
        QCOMPARE(int(frames.size()), 7);
        for (int i = 0; i < 7; ++i)
            QVERIFY2(near(frames[size_t(i)].centre, i < 6 ? QColor(Qt::red) : QColor(Qt::blue)),
                qPrintable(QStringLiteral("frame %1: %2").arg(i).arg(frames[size_t(i)].centre.name())));
    }

    void killedRecordingStaysReadable()
    {
        const QString path = dir.filePath(QStringLiteral("killed.mov"));
        QProcess recorder;
        recorder.start(QStringLiteral(RECORDER_PROGRAM), { path });
        QVERIFY(recorder.waitForStarted());
        qint64 appendedUs = 0;
        // The recorder prints the time of each thirtieth frame: 966666, 1966666 and so on. 3966666
        // is still too small, so the kill comes after 4966666 at the earliest.
        while (appendedUs < 4000000) {
            QVERIFY2(recorder.canReadLine() || recorder.waitForReadyRead(30000), "the recorder stopped");
            // Reads what has piled up, so that appendedUs holds the newest time reported.
            while (recorder.canReadLine())
                appendedUs = recorder.readLine().trimmed().toLongLong();
        }
        // On Unix this sends SIGKILL, which a process cannot catch, so the writer gets no chance
        // to finish the file.
        recorder.kill();
        QVERIFY(recorder.waitForFinished());
        QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);

        MovieReader movie(path);
        QVERIFY(movie.isOpen());
        QVERIFY(movie.hasSound());
        QCOMPARE(movie.videoTrack()->codec_id, AV_CODEC_ID_H264);
        std::vector<DecodedFrame> frames;
        std::vector<float> samples;
        movie.decodeAll(&frames, &samples);
        QVERIFY(!frames.empty());
        // At most two seconds of the reported media may be lost: after a report of 4966666 us the
        // last frame must be at 2966666 us or later. The sound below has the same allowance.
        QVERIFY2(frames.back().ptsUs >= appendedUs - 2000000,
            qPrintable(QStringLiteral("%1 of %2 us").arg(frames.back().ptsUs).arg(appendedUs)));
        QVERIFY(qint64(samples.size()) * 1000000 / 44100 >= appendedUs - 2000000);
    }

    // A new recording at the path of one whose rewrite is still pending is not replaced by it.
    void newMovieAtPathOfPendingRewrite()
    {
        const QString path = dir.filePath(QStringLiteral("again.mov"));
        const QSize size(320, 240);
        const std::vector<uchar> picture = solidPicture(size, size.width() * 3, Qt::red);
        // The second recording is the shorter one, so the frame count tells which movie ended up
        // at the path. It starts right after the first is finished, without waiting for the
        // rewriter.
        for (int frames : { 90, 15 }) {
            MovieWriter writer(path, size);
            QVERIFY(writer.startWriting());
            writer.startSession(0);
            for (int i = 0; i < frames; ++i)
                appendFrame(writer, picture, size, size.width() * 3, i * 1000000 / 30);
            writer.finishWriting();
        }
        // Checked only once the rewriter is idle, because a late rewrite of the first movie could
        // otherwise replace the file after the check.
        QVERIFY(MovieRewriter::instance().waitForIdle());
        QVERIFY(decodesFrames(path, 15));
    }

    // A kill after a normal stop, while the rewrite queued by the stop is writing, leaves the whole
    // movie at the path.
    void killedRewriteKeepsMovie()
    {
        const QString path = dir.filePath(QStringLiteral("stopped.mov"));
        QProcess recorder;
        // Six seconds make 180 frames of noise, which keep the rewrite busy long enough for the
        // kill to land in it.
        recorder.start(QStringLiteral(RECORDER_PROGRAM), { path, QStringLiteral("6") });
        QVERIFY(recorder.waitForStarted());
        QVERIFY(recorder.waitForFinished(60000));
        // The recorder kills itself at its end; a normal exit would mean that it gave up before
        // recording.
        QCOMPARE(recorder.exitStatus(), QProcess::CrashExit);
        const QByteArrayList lines = recorder.readAllStandardOutput().split('\n');
        // Both words are accepted, since the rewrite may finish before the recorder notices it.
        // The movie must be whole in either case.
        QVERIFY(lines.contains("rewriting") || lines.contains("rewritten"));
        QVERIFY(decodesFrames(path, 6 * 30));
    }

private:
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestMovieWriter)
#include "tst_moviewriter.moc"
