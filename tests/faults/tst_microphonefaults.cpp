#include "media/Microphone.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace {

// What the device answers from now on instead of sound: 0 keeps it delivering; a negative error
// code is an unplugged card; quiet is a card that stays open and never has data again.
constexpr int quiet = 1;
std::atomic<int> answer { 0 };

} // namespace

// Defined here, ALSA's wait is what the microphone calls: the card's state is the test's to set.
extern "C" int snd_pcm_wait(snd_pcm_t* pcm, int timeout)
{
    static const auto real = reinterpret_cast<int (*)(snd_pcm_t*, int)>(dlsym(RTLD_NEXT, "snd_pcm_wait"));
    const int now = answer.load();
    if (now == quiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeout));
        return 0;
    }
    return now < 0 ? now : real(pcm, timeout);
}

// A microphone that goes away mid-recording: what it gave is kept, the sound goes on as silence on
// the same time line, so the recording keeps its sound track to the end, and the reason is kept.
class tst_MicrophoneFaults : public QObject
{
    Q_OBJECT

private slots:
    // ALSA reads ~/.asoundrc: the test home defines a capture device that plays a known sound.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QFile sound(home.filePath(QStringLiteral("short.raw")));
        QVERIFY(sound.open(QIODevice::WriteOnly));
        const std::vector<qint16> samples(shortFrames, qint16(1000));
        sound.write(reinterpret_cast<const char*>(samples.data()), qint64(samples.size() * sizeof(qint16)));
        sound.close();
        QFile config(home.filePath(QStringLiteral(".asoundrc")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("pcm.revuza_short { type file slave.pcm \"null\" file \"/dev/null\" "
                                    "infile \"%1\" format \"raw\" }\n")
                         .arg(sound.fileName())
                         .toUtf8());
        config.close();
        qputenv("HOME", QFile::encodeName(home.path()));
        snd_config_update_free_global();
    }

    void cleanup() { answer = 0; }

    void deviceGoesAway_data()
    {
        QTest::addColumn<int>("goneAnswer");
        QTest::addColumn<QString>("reason");
        QTest::newRow("unplugged") << -ENODEV << QStringLiteral("revuza_short failed: No such device");
        QTest::newRow("falls quiet") << quiet << QStringLiteral("revuza_short delivers no sound");
    }

    void deviceGoesAway()
    {
        QFETCH(int, goneAnswer);
        QFETCH(QString, reason);
        std::mutex mutex;
        std::vector<qint16> samples;
        std::vector<std::pair<qint64, int>> buffers; // time and length of each
        Microphone microphone;
        microphone.setDevice(QStringLiteral("revuza_short"));
        microphone.start([&](const qint16* data, int frames, qint64 ptsUs) {
            std::lock_guard<std::mutex> lock(mutex);
            samples.insert(samples.end(), data, data + frames);
            buffers.emplace_back(ptsUs, frames);
        });
        const auto count = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return samples.size();
        };
        QTRY_VERIFY(count() >= 4 * 1024);
        answer = goneAnswer;
        QTRY_VERIFY(microphone.deliversSilence());
        const size_t heard = count();
        QTRY_VERIFY(count() >= heard + 4 * 1024);
        microphone.stop();
        QCOMPARE(microphone.silenceReason(), reason);

        std::lock_guard<std::mutex> lock(mutex);
        size_t sound = 0; // the device's own samples come first, every one of them
        while (sound < samples.size() && samples[sound] == 1000)
            ++sound;
        QVERIFY(sound >= 4 * 1024);
        QVERIFY(std::all_of(samples.begin() + qint64(sound), samples.end(), [](qint16 s) { return s == 0; }));
        QVERIFY(samples.size() >= sound + 4 * 1024);
        // Rising times with no hole where the sound stopped: a card that fell quiet is silent from
        // the end of its last buffer, not from when it was given up.
        for (size_t i = 1; i < buffers.size(); ++i) {
            const qint64 endUs = buffers[i - 1].first + qint64(buffers[i - 1].second) * 1000000 / 44100;
            QVERIFY(buffers[i].first > buffers[i - 1].first);
            QVERIFY2(
                buffers[i].first - endUs < holeUs, qPrintable(QString::number(buffers[i].first - endUs)));
        }
    }

    // A card that opens but never has a sound: silence at real time, so that a recording gets its
    // sound track all the same.
    void neverASound()
    {
        std::atomic<int> frames { 0 };
        answer = quiet;
        Microphone microphone;
        microphone.setDevice(QStringLiteral("revuza_short"));
        microphone.start([&](const qint16*, int count, qint64) { frames += count; });
        QTRY_VERIFY(microphone.deliversSilence());
        QTRY_VERIFY(frames.load() >= 4 * 1024);
        microphone.stop();
        QCOMPARE(microphone.silenceReason(), QStringLiteral("revuza_short delivers no sound"));
    }

    // A card that falls quiet for a while and recovers is heard again; silence fills only the gap,
    // on one time line without holes or overlaps.
    void soundComesBack()
    {
        std::mutex mutex;
        std::vector<std::pair<qint64, int>> buffers; // time and length of each
        std::vector<bool> loud; // whether each buffer is the device's sound
        Microphone microphone;
        microphone.setDevice(QStringLiteral("revuza_short"));
        microphone.start([&](const qint16* data, int frames, qint64 ptsUs) {
            std::lock_guard<std::mutex> lock(mutex);
            buffers.emplace_back(ptsUs, frames);
            loud.push_back(std::all_of(data, data + frames, [](qint16 s) { return s == 1000; }));
        });
        const auto buffersHeard = [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return std::count(loud.begin(), loud.end(), true);
        };
        QTRY_VERIFY(buffersHeard() >= 4);
        answer = quiet;
        QTRY_VERIFY(microphone.deliversSilence());
        QTest::qWait(500);
        const auto before = buffersHeard();
        answer = 0;
        QTRY_VERIFY(buffersHeard() >= before + 4);
        QVERIFY(!microphone.deliversSilence());
        microphone.stop();

        std::lock_guard<std::mutex> lock(mutex);
        // Sound, then silence, then sound again.
        const auto firstQuiet = std::find(loud.begin(), loud.end(), false);
        const auto back = std::find(firstQuiet, loud.end(), true);
        QVERIFY(firstQuiet != loud.end() && back != loud.end());
        QVERIFY(std::all_of(back, loud.end(), [](bool b) { return b; }));
        // The device's own times may overlap a little; silence joins them exactly.
        for (size_t i = 1; i < buffers.size(); ++i) {
            const qint64 endUs = buffers[i - 1].first + qint64(buffers[i - 1].second) * 1000000 / 44100;
            QVERIFY(buffers[i].first > buffers[i - 1].first);
            const qint64 gapUs = buffers[i].first - endUs;
            const bool bridged = !loud[i - 1] || !loud[i];
            QVERIFY2(bridged ? qAbs(gapUs) < 100 : gapUs < holeUs,
                qPrintable(QStringLiteral("%1 us between buffers %2 and %3").arg(gapUs).arg(i - 1).arg(i)));
        }
    }

private:
    static constexpr int shortFrames = 44100 * 5; // longer than any test runs
    static constexpr qint64 holeUs = 50000; // the writer would fill a longer one with silence
    QTemporaryDir home;
};

QTEST_GUILESS_MAIN(tst_MicrophoneFaults)
#include "tst_microphonefaults.moc"
