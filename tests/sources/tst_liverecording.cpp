/*
 * Records short movies from a scripted FakeCamera through LiveSource and reads them back with
 * FFmpeg's libraries to judge what was written. Pictures go from the camera through the source to
 * the sink, which marks them, and on into the movie, where readMovie() tells from pixel colours
 * which pictures got in. The tests steer the source by hand: openCamera() has to bring the live
 * view up before startRecord() can have an effect, and check() moves the source on after an
 * unplug. init() builds a new source for each test, while the folder, sink and clock are shared by
 * the whole run.
 */
#include "FakeCamera.h"
#include "tests/support/LastFrameSink.h"
#include "tests/support/LiveSourceTestHook.h"
#include "tests/support/MovieReader.h"

#include "media/MovieRewriter.h"
#include "sources/LiveSource.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

// QTest data columns and QFETCH carry values in a QVariant, which needs this declaration for a
// type of our own.
Q_DECLARE_METATYPE(FakeCamera::Format)

namespace {

// What a written movie holds, read back with libavformat and decoded.
struct Movie
{
    QString brand; // the QuickTime brand is "qt  "
    QString videoCodec;
    QSize videoSize;
    QString audioCodec;
    int channels = 0;
    int sampleRate = 0;
    double durationS = 0;
    int frames = 0;
    int redFrames = 0; // top middle red: a frame from before the first sound
    int unmarkedFrames = 0; // no black square in the middle: not the sink's processed picture
};

// A file that cannot be opened gives the default Movie, whose empty strings and zero counts then
// fail the caller's comparisons. With several streams of one kind, the last one's details win.
Movie readMovie(const QString& path)
{
    Movie movie;
    AVFormatContext* format = nullptr;
    // On failure avformat_open_input() frees the context itself, so returning here leaves nothing
    // to close.
    if (avformat_open_input(&format, path.toLocal8Bit().constData(), nullptr, nullptr) < 0)
        return movie;
    avformat_find_stream_info(format, nullptr);
    if (const AVDictionaryEntry* brand = av_dict_get(format->metadata, "major_brand", nullptr, 0))
        movie.brand = QString::fromLatin1(brand->value);
    // The container's duration counts in AV_TIME_BASE units of a microsecond: 1500000 becomes 1.5
    // s.
    movie.durationS = double(format->duration) / AV_TIME_BASE;
    int videoIndex = -1;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVCodecParameters* par = format->streams[i]->codecpar;
        if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
            videoIndex = int(i);
            movie.videoCodec = QString::fromLatin1(avcodec_get_name(par->codec_id));
            movie.videoSize = QSize(par->width, par->height);
        } else if (par->codec_type == AVMEDIA_TYPE_AUDIO) {
            movie.audioCodec = QString::fromLatin1(avcodec_get_name(par->codec_id));
            movie.channels = par->ch_layout.nb_channels;
            movie.sampleRate = par->sample_rate;
        }
    }
    if (videoIndex >= 0) {
        const AVCodecParameters* par = format->streams[videoIndex]->codecpar;
        AVCodecContext* codec = avcodec_alloc_context3(avcodec_find_decoder(par->codec_id));
        // H.264 in a QuickTime file keeps its parameter sets in the stream's header, not in the
        // packets, so they must be copied over before the decoder is opened.
        avcodec_parameters_to_context(codec, par);
        avcodec_open2(codec, codec->codec, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        SwsContext* sws = nullptr;
        // Each decoded picture is scaled to the size the container states, which keeps the two
        // sampling points below inside the image.
        QImage rgb(movie.videoSize, QImage::Format_RGB888);
        // One packet may yield no picture or several, since the decoder can hold some back to put
        // them in order. The loop ends when the decoder wants more input or has reached the end.
        const auto drain = [&] {
            while (avcodec_receive_frame(codec, frame) == 0) {
                // Reuses the scaler as long as sizes and pixel format stay the same and replaces
                // it when they change, so a single free after the loop is enough.
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format),
                    rgb.width(), rgb.height(), AV_PIX_FMT_RGB24, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* planes[1] = { rgb.bits() };
                // QImage pads its rows to a multiple of four bytes, so the stride must come from
                // the image: a width of 321 needs 963 bytes but takes 964.
                const int strides[1] = { int(rgb.bytesPerLine()) };
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                ++movie.frames;
                // In a 320x240 movie this is the point (160, 15), high enough to miss the square
                // in the middle. The limit of 200 leaves room for what lossy coding does to pure
                // red, while the blue frames stay far below it.
                if (rgb.pixelColor(rgb.width() / 2, rgb.height() / 16).red() > 200)
                    ++movie.redFrames;
                // value() is the largest of red, green and blue, so a plain blue or red middle
                // reads near 255 and counts as unmarked, while a black one blurred a little by the
                // encoder stays under 40.
                if (rgb.pixelColor(rgb.width() / 2, rgb.height() / 2).value() > 40)
                    ++movie.unmarkedFrames;
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == videoIndex && avcodec_send_packet(codec, packet) == 0)
                drain();
            // av_read_frame() hands over a reference with each packet, so the sound packets
            // skipped above have to be released here too.
            av_packet_unref(packet);
        }
        // A null packet tells the decoder that the input has ended. Without it the last pictures
        // it still holds would be missing from the counts.
        avcodec_send_packet(codec, nullptr);
        drain();
        sws_freeContext(sws);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
    }
    avformat_close_input(&format);
    return movie;
}

} // namespace

// QtTest runs the slots on one object, so the folder keeps the movies of earlier tests and a later
// recording may write over one: both rows of otherCamerasRecord() use webcam.mov.
class tst_LiveRecording : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recordsQuickTimeMovie();
    void otherCamerasRecord_data();
    void otherCamerasRecord();
    void recordingCommandsRestartTheStream();
    void heldPictureIsRecordedFromEveryFrame();
    void framesBeforeFirstSoundAreNotRecorded();
    void recordingEndsWithoutStopRecord_data();
    void recordingEndsWithoutStopRecord();
    void moviesEndTogether_data();
    void moviesEndTogether();
    void failedRecordingReturnsToLiveView_data();
    void failedRecordingReturnsToLiveView();

private:
    void openCamera();
    void check() { LiveSourceTestHook::check(*source); }
    QString moviePath(const QString& name) const { return folder.filePath(name + ".mov"); }

    QTemporaryDir folder;
    LastFrameSink sink;
    TestClock clock;
    // Declared last and so destroyed first: the source holds a pointer to the sink, which has to
    // outlive it.
    std::unique_ptr<LiveSource> source;
};

void tst_LiveRecording::init()
{
    FakeCamera::reset();
    // Live view, recording and a later change of size each get their own entry, so the last
    // negotiated size tells which of them the stream is running for. 800x600 is left out on
    // purpose for the failure test.
    FakeCamera::setSizes({ QSize(640, 360), QSize(320, 240), QSize(480, 270) });
    FakeCamera::setColor(QColor(0, 0, 255));
    sink.mark = true;
    // heldPictureIsRecordedFromEveryFrame() leaves this set, and the sink outlives that test.
    sink.held = false;
    // The constructor already runs a first camera check, so the fake camera is set up before it.
    // The first size is for live view, the second for recordings.
    source = std::make_unique<LiveSource>(&sink, QSize(640, 360), QSize(320, 240));
    LiveSourceTestHook::takeOver(*source);
}

void tst_LiveRecording::cleanup()
{
    source.reset();
    // Counted after the source is gone, because its destructor is what has to close the camera.
    QCOMPARE(FakeCamera::openHandles(), 0);
    // The rewriter is a single instance shared by the tests; waiting here keeps work on one test's
    // movie from running into the next test.
    QVERIFY(MovieRewriter::instance().waitForIdle());
}

void tst_LiveRecording::openCamera()
{
    FakeCamera::plug();
    LiveSourceTestHook::settle(*source, clock);
    QVERIFY(source->running());
    QTRY_VERIFY(sink.frames() > 0);
}

void tst_LiveRecording::recordsQuickTimeMovie()
{
    openCamera();
    const QString path = moviePath("movie");
    source->startRecord(path);
    QVERIFY(source->isRecording());
    QCOMPARE(source->recordPath(), path);
    QTest::qWait(1500);
    source->stopRecord();

    // Nothing is waited for after stopRecord(), so the movie has to be readable by the time that
    // call returns.
    const Movie movie = readMovie(path);
    QCOMPARE(movie.brand, QString("qt  "));
    QCOMPARE(movie.videoCodec, QString("h264"));
    QCOMPARE(movie.videoSize, QSize(320, 240));
    QCOMPARE(movie.audioCodec, QString("aac"));
    QCOMPARE(movie.channels, 1);
    QCOMPARE(movie.sampleRate, 44100);
    // The limits lie wide around the 1.5 s wait, because the stream restarts at the start of a
    // recording and pictures before the first sound are left out.
    QVERIFY2(movie.durationS > 0.8 && movie.durationS < 2.5, qPrintable(QString::number(movie.durationS)));
    QVERIFY2(movie.frames > 10, qPrintable(QString::number(movie.frames)));
    QCOMPARE(movie.unmarkedFrames, 0); // what the sink left in the buffer is what was recorded
}

void tst_LiveRecording::otherCamerasRecord_data()
{
    QTest::addColumn<FakeCamera::Format>("format");
    QTest::newRow("MJPEG") << FakeCamera::Format::Mjpeg;
    QTest::newRow("YUYV") << FakeCamera::Format::Yuyv;
}

void tst_LiveRecording::otherCamerasRecord()
{
    QFETCH(FakeCamera::Format, format);
    // The model is changed before the camera is plugged in, so that the source meets the webcam
    // from its first check on.
    FakeCamera::setModel(FakeCamera::webcam(format));
    openCamera();
    const QString path = moviePath("webcam");
    source->startRecord(path);
    QTest::qWait(1500);
    source->stopRecord();

    const Movie movie = readMovie(path);
    QCOMPARE(movie.brand, QString("qt  "));
    QCOMPARE(movie.videoCodec, QString("h264"));
    QCOMPARE(movie.videoSize, QSize(640, 480)); // the camera's size nearest the 320x240 asked for
    QCOMPARE(movie.audioCodec, QString("aac"));
    QVERIFY2(movie.frames > 10, qPrintable(QString::number(movie.frames)));
    QCOMPARE(movie.unmarkedFrames, 0);
}

// A sink that wants no frame for its own sake (a frozen canvas) still processes every frame a
// recording takes.
void tst_LiveRecording::heldPictureIsRecordedFromEveryFrame()
{
    openCamera();
    // Set after openCamera(), which waits for a picture in the sink; outside a recording a held
    // sink is given none.
    sink.held = true;
    const QString path = moviePath("held");
    source->startRecord(path);
    QTest::qWait(1500);
    source->stopRecord();
    const Movie movie = readMovie(path);
    QVERIFY2(movie.frames > 10, qPrintable(QString::number(movie.frames)));
    QCOMPARE(movie.unmarkedFrames, 0);
}

void tst_LiveRecording::recordingCommandsRestartTheStream()
{
    source->startRecord(moviePath("nothing"));
    source->stopRecord();
    QVERIFY(!source->isRecording());
    QVERIFY(!QFile::exists(moviePath("nothing"))); // no camera: nothing happens

    openCamera();
    source->stopRecord(); // not recording: the stream restarts all the same
    // Opening the camera was start 1 and this stopRecord() is start 2. Below, startRecord() makes
    // 3 and the next stopRecord() makes 4.
    QCOMPARE(FakeCamera::streamStarts(), 2);

    source->startRecord(moviePath("restart"));
    QCOMPARE(FakeCamera::streamStarts(), 3);
    QCOMPARE(FakeCamera::negotiations().last(), QSize(320, 240));
    QTRY_COMPARE(sink.lastFrame().size(), QSize(320, 240));

    source->setRecordingResolution(QSize(480, 270)); // only the next recording uses it
    QCOMPARE(FakeCamera::streamStarts(), 3);
    QTest::qWait(500);
    source->stopRecord();
    QCOMPARE(FakeCamera::streamStarts(), 4);
    // Stopping goes back to the live size, not to the recording size that was set meanwhile.
    QCOMPARE(FakeCamera::negotiations().last(), QSize(640, 360));
    QCOMPARE(readMovie(moviePath("restart")).videoSize, QSize(320, 240));

    source->startRecord(moviePath("next"));
    QCOMPARE(FakeCamera::negotiations().last(), QSize(480, 270));
    QTest::qWait(500);
    source->stopRecord();
    QCOMPARE(readMovie(moviePath("next")).videoSize, QSize(480, 270));
}

void tst_LiveRecording::framesBeforeFirstSoundAreNotRecorded()
{
    openCamera();
    FakeCamera::setColor(QColor(255, 0, 0));
    // Held back before the recording starts, so no sound can slip in while the pictures are still
    // red.
    LiveSourceTestHook::holdAudio(*source, true);
    const QString path = moviePath("late sound");
    source->startRecord(path);
    QTRY_VERIFY(sink.reds() >= 5); // shown while the sound is held back
    FakeCamera::setColor(QColor(0, 0, 255));
    int shown = sink.frames();
    QTRY_VERIFY(sink.frames() >= shown + 3); // a frame encoded before the change may still be red
    // A second stretch of three pictures without a new red one shows that the change of colour has
    // come through. The sound is released only after that, so a red picture in the movie must date
    // from before the first sound.
    const int reds = sink.reds();
    shown = sink.frames();
    QTRY_VERIFY(sink.frames() >= shown + 3);
    QCOMPARE(sink.reds(), reds);
    LiveSourceTestHook::holdAudio(*source, false);
    QTest::qWait(1000);
    source->stopRecord();

    const Movie movie = readMovie(path);
    QVERIFY(movie.frames > 5);
    QCOMPARE(movie.redFrames, 0);
}

void tst_LiveRecording::recordingEndsWithoutStopRecord_data()
{
    QTest::addColumn<bool>("unplug"); // else a change of the live resolution
    QTest::newRow("resolution change") << false;
    QTest::newRow("unplugged camera") << true;
}

void tst_LiveRecording::recordingEndsWithoutStopRecord()
{
    QFETCH(bool, unplug);
    openCamera();
    QSignalSpy stopped(source.get(), &LiveSource::recordingStopped);
    const QString path = moviePath("cut short");
    source->startRecord(path);
    QTest::qWait(1000);

    if (unplug) {
        FakeCamera::unplug();
        // The first check still finds frames that came in since the one before; the second finds
        // the camera gone.
        check();
        check();
        QVERIFY(!source->running());
        // The comma operator runs a check on each poll before the count is compared, so the source
        // keeps moving while the test waits for the signal.
        QTRY_VERIFY((check(), stopped.count() == 1));
        QVERIFY(!source->isRecording());
    } else {
        source->setResolution(QSize(480, 270));
        // The recording is over as soon as setResolution() returns, but the signal may come later,
        // so the next line waits for it.
        QVERIFY(!source->isRecording());
        QTRY_COMPARE(stopped.count(), 1);
        QTRY_COMPARE(sink.lastFrame().size(), QSize(480, 270));
    }

    const Movie movie = readMovie(path); // finished and kept
    QCOMPARE(movie.videoSize, QSize(320, 240));
    QVERIFY(movie.durationS > 0.5);
    QVERIFY(movie.frames > 5);

    // A camera that comes back starts in live view at the live size; the recording that was cut
    // short is not resumed.
    if (unplug) {
        FakeCamera::plug();
        LiveSourceTestHook::settle(*source, clock);
        QVERIFY(source->running());
        QVERIFY(!source->isRecording());
        QCOMPARE(FakeCamera::negotiations().last(), QSize(640, 360));
    }
}

void tst_LiveRecording::moviesEndTogether_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("stop") << "stop";
    QTest::newRow("unplug") << "unplug";
    QTest::newRow("resolution change") << "resolution change";
}

// However a recording ends, its sound and pictures end within a frame of each other, every track's
// times rise, the pictures keep an even pace from the start and FFmpeg decodes it without a word.
void tst_LiveRecording::moviesEndTogether()
{
    QFETCH(QString, ending);
    openCamera();
    QSignalSpy stopped(source.get(), &LiveSource::recordingStopped);
    // The row's text also names the file, so each ending keeps a movie of its own.
    const QString path = moviePath(ending);
    source->startRecord(path);
    QTest::qWait(1500);
    if (ending == "stop") {
        source->stopRecord();
    } else if (ending == "unplug") {
        FakeCamera::unplug();
        QTest::qWait(700); // the sound goes on until the checks find the camera gone
        check();
        check();
        QTRY_VERIFY((check(), stopped.count() == 1));
    } else {
        source->setResolution(QSize(480, 270));
        QTRY_COMPARE(stopped.count(), 1);
    }
    QVERIFY(!source->isRecording());
    // The times are read once the rewriter is idle, so that the file is no longer being worked on.
    QVERIFY(MovieRewriter::instance().waitForIdle());

    const MovieTiming timing = movieTiming(path);
    QVERIFY2(timing.videoEndS > 1.0, qPrintable(QString::number(timing.videoEndS)));
    // The limit is one picture at 30 a second plus a millisecond, about 0.034 s: ends at 1.500 s
    // and 1.530 s pass, 1.500 s and 1.540 s do not.
    QVERIFY2(qAbs(timing.audioEndS - timing.videoEndS) <= 1.0 / 30 + 0.001,
        qPrintable(QStringLiteral("sound ends at %1 s, pictures at %2 s")
                       .arg(timing.audioEndS)
                       .arg(timing.videoEndS)));
    QVERIFY(timing.increasing);
    // The first picture also covers the sound encoder's lead-in (1024 samples) that the container
    // puts before it.
    QVERIFY(timing.firstFrameGapsS.size() > 2);
    for (size_t i = 0; i < timing.firstFrameGapsS.size(); ++i) {
        // The first gap should be 0.0333 + 0.0232 = 0.0565 s, the later ones 0.0333 s.
        const double expected = 1.0 / 30 + (i == 0 ? 1024.0 / 44100 : 0.0);
        QVERIFY2(qAbs(timing.firstFrameGapsS[i] - expected) < 0.001,
            qPrintable(QStringLiteral("%1 s between pictures %2 and %3")
                           .arg(timing.firstFrameGapsS[i])
                           .arg(i)
                           .arg(i + 1)));
    }
    // Comes after the timing checks, so a machine without the ffmpeg program still runs those and
    // skips just the full decode.
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is missing");
    QCOMPARE(ffmpegErrors(path), QString());
}

void tst_LiveRecording::failedRecordingReturnsToLiveView_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    // The path is joined to the temporary folder, where missing/folder does not exist, so the
    // movie file cannot be created.
    QTest::newRow("unwritable folder") << "missing/folder/movie.mov" << QSize(320, 240);
    QTest::newRow("size the camera cannot stream") << "movie.mov" << QSize(800, 600);
}

void tst_LiveRecording::failedRecordingReturnsToLiveView()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    openCamera();
    QSignalSpy failed(source.get(), &LiveSource::recordingFailed);
    QSignalSpy stopped(source.get(), &LiveSource::recordingStopped);
    // Set before startRecord(), which negotiates with the recording size in force at that moment.
    source->setRecordingResolution(size);
    source->startRecord(folder.filePath(path));
    QTRY_COMPARE(stopped.count(), 1);
    // A recording that fails sends both signals, once each, so a listener that waits for
    // recordingStopped alone still learns that it is over.
    QCOMPARE(failed.count(), 1);
    QVERIFY(!failed.first().first().toString().isEmpty());
    QVERIFY(!source->isRecording());
    QVERIFY(source->running());
    QCOMPARE(FakeCamera::negotiations().last(), QSize(640, 360));
    QTRY_COMPARE(sink.lastFrame().size(), QSize(640, 360));
}

// The tests need an event loop for signals and waits but no display; QImage works without one.
QTEST_GUILESS_MAIN(tst_LiveRecording)
#include "tst_liverecording.moc"
