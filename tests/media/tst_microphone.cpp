/*
 * Runs the microphone against a made-up tree of sound cards, against ALSA's null device and a
 * device that reads a known file, and against devices that do not exist. The set-up writes the
 * file and the ALSA configuration into a temporary home before anything opens a device. In the
 * capturing tests the capture thread fills a Delivery while the test thread polls its sample
 * count, stops the microphone and then inspects the rest under the lock.
 */
#include "media/Microphone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <alsa/asoundlib.h>

#include <mutex>
#include <pthread.h>
#include <vector>

namespace {

constexpr int waveFrames = 44100;

// A sawtooth that climbs by 37 a sample and stays within -10000 to 9999, so it fits 16 bits:
// sample 0 is -10000, sample 1 is -9963, and sample 541 has wrapped to -9983. Neighbouring samples
// differ, so a lost or shifted sample shows up in a comparison.
qint16 waveSample(int i)
{
    return qint16((i * 37) % 20000 - 10000);
}

// Everything the capture thread delivered, read by the test thread.
struct Delivery
{
    std::mutex mutex;
    std::vector<qint16> samples;
    std::vector<qint64> times;
    QStringList threadNames;
    QStringList systemThreadNames;

    // The returned function keeps a pointer to this object, so the Delivery must outlive the
    // capture. The tests declare it before the Microphone, which is therefore destroyed first.
    Microphone::Callback callback()
    {
        return [this](const qint16* data, int frames, qint64 ptsUs) {
            // Linux limits a thread name to 16 bytes, the terminating zero included.
            char name[16] = {};
            pthread_getname_np(pthread_self(), name, sizeof name);
            std::lock_guard<std::mutex> lock(mutex);
            // The sound is mono, so the number of frames is also the number of samples.
            samples.insert(samples.end(), data, data + frames);
            times.push_back(ptsUs);
            threadNames.append(QThread::currentThread()->objectName());
            systemThreadNames.append(QString::fromLatin1(name));
        };
    }
    size_t sampleCount()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return samples.size();
    }
};

QStringList distinct(QStringList names)
{
    names.removeDuplicates();
    return names;
}

// Creates the parent folders first, so the first file written for a card also makes its folder.
void writeLine(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text + '\n');
}

} // namespace

class TestMicrophone : public QObject
{
    Q_OBJECT

private slots:
    // ALSA reads ~/.asoundrc: a test home defines a capture device that plays a known file.
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QFile wave(home.filePath(QStringLiteral("wave.raw")));
        QVERIFY(wave.open(QIODevice::WriteOnly));
        for (int i = 0; i < waveFrames; ++i) {
            const qint16 sample = waveSample(i);
            wave.write(reinterpret_cast<const char*>(&sample), sizeof sample);
        }
        wave.close();
        QFile config(home.filePath(QStringLiteral(".asoundrc")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The file plugin takes its captured samples from infile in place of those of its slave,
        // so no sound hardware is needed.
        config.write(QStringLiteral("pcm.revuza_wave { type file slave.pcm \"null\" file \"/dev/null\" "
                                    "infile \"%1\" format \"raw\" }\n")
                         .arg(wave.fileName())
                         .toUtf8());
        config.close();
        qputenv("HOME", QFile::encodeName(home.path()));
        // ALSA keeps the configuration it has read in a global cache. Dropping it makes the next
        // open read the .asoundrc in the new home.
        snd_config_update_free_global();
    }

    void findsCameraCard_data()
    {
        QTest::addColumn<QStringList>("cards"); // "index usbid bus/address id"
        QTest::addColumn<int>("bus");
        QTest::addColumn<int>("address");
        QTest::addColumn<QString>("device");
        const QString camera = QStringLiteral("plughw:CARD=%1,DEV=0");
        QTest::newRow("none") << QStringList {} << -1 << -1 << QString();
        // The second card is a USB device too, but with another id, so it must not be taken for
        // the camera.
        QTest::newRow("other cards only")
            << QStringList { "0 - - PCH", "1 046d:0825 001/004 U0x46d0x825" } << -1 << -1 << QString();
        // A bus and address of -1 stand for an unknown position; the USB id alone has to find the
        // card.
        QTest::newRow("single") << QStringList { "0 - - PCH", "2 04fc:6330 001/007 Camera" } << -1 << -1
                                << camera.arg("Camera");
        QTest::newRow("upper-case id")
            << QStringList { "1 04FC:6330 003/002 Camera" } << 3 << 2 << camera.arg("Camera");
        QTest::newRow("two, by bus and address")
            << QStringList { "1 04fc:6330 001/007 Camera", "10 04fc:6330 002/003 Camera_1" } << 2 << 3
            << camera.arg("Camera_1");
        // Card 10 is created first and also sorts before 2 as text, yet the lower number must win.
        QTest::newRow("two, numeric order")
            << QStringList { "10 04fc:6330 002/003 Camera_1", "2 04fc:6330 001/007 Camera" } << -1 << -1
            << camera.arg("Camera");
        // No card sits at bus 5, address 9, so the choice falls back to the camera card with the
        // lowest number.
        QTest::newRow("two, unknown address")
            << QStringList { "1 04fc:6330 001/007 Camera", "2 04fc:6330 002/003 Camera_1" } << 5 << 9
            << camera.arg("Camera");
    }

    void findsCameraCard()
    {
        QFETCH(QStringList, cards);
        QFETCH(int, bus);
        QFETCH(int, address);
        QFETCH(QString, device);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        // A plain file whose name begins like the card folders, which the search has to pass over.
        writeLine(root.filePath(QStringLiteral("cards")), "fake");
        for (const QString& card : cards) {
            const QStringList fields = card.split(QLatin1Char(' '));
            const QString folder = root.filePath(QStringLiteral("card") + fields[0]);
            writeLine(folder + QStringLiteral("/id"), fields[3].toLatin1());
            // A card that is not on USB gets an id file only. The entry "2 04fc:6330 001/007
            // Camera" gives card2 with id, usbid and usbbus.
            if (fields[1] != QLatin1String("-")) {
                writeLine(folder + QStringLiteral("/usbid"), fields[1].toLatin1());
                writeLine(folder + QStringLiteral("/usbbus"), fields[2].toLatin1());
            }
        }
        QCOMPARE(Microphone::findCameraDevice(root.path(), bus, address), device);
    }

    void captures_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("knownWave");
        QTest::newRow("null") << QStringLiteral("null") << false;
        QTest::newRow("wave file") << QStringLiteral("revuza_wave") << true;
    }

    void captures()
    {
        QFETCH(QString, device);
        QFETCH(bool, knownWave);
        Delivery delivery;
        Microphone microphone;
        microphone.setDevice(device);
        QCOMPARE(microphone.device(), device);
        // Read before the start, as the lower bound for the first time stamp checked below.
        const qint64 startUs = Microphone::captureClockUs();
        microphone.start(delivery.callback());
        QVERIFY(microphone.isRunning());
        // A quarter of a second, 11025 samples; the wave file holds four times as many, so the
        // comparison stays within its first pass.
        QTRY_VERIFY(delivery.sampleCount() >= 44100 / 4);
        microphone.stop();
        QVERIFY(!microphone.isRunning());
        QVERIFY(!microphone.deliversSilence());

        std::lock_guard<std::mutex> lock(delivery.mutex);
        const size_t delivered = delivery.samples.size();
        QTest::qWait(50);
        QCOMPARE(delivery.samples.size(), delivered);
        // The thread must carry the name both in Qt and in the system, and no second thread may
        // have delivered anything.
        QCOMPARE(distinct(delivery.threadNames), QStringList { QStringLiteral("LiveQueue") });
        QCOMPARE(distinct(delivery.systemThreadNames), QStringList { QStringLiteral("LiveQueue") });
        // The first buffer may be stamped up to 200 ms before the start, but not earlier.
        QVERIFY(delivery.times.front() >= startUs - 200000);
        for (size_t i = 1; i < delivery.times.size(); ++i)
            QVERIFY(delivery.times[i] > delivery.times[i - 1]);
        if (knownWave) {
            for (int i = 0; i < 44100 / 4; ++i)
                QCOMPARE(delivery.samples[i], waveSample(i));
        }
    }

    void fallsBackToSilence_data()
    {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no camera") << QString() << QStringLiteral("no camera microphone found");
        QTest::newRow("no such device")
            << QStringLiteral("revuza_missing") << QStringLiteral("cannot open revuza_missing");
        QTest::newRow("no such card") << QStringLiteral("plughw:CARD=RevuzaMissing,DEV=0")
                                      << QStringLiteral("cannot open plughw:CARD=RevuzaMissing,DEV=0");
    }

    void fallsBackToSilence()
    {
        QFETCH(QString, device);
        QFETCH(QString, reason);
        Delivery delivery;
        Microphone microphone;
        microphone.setDevice(device);
        microphone.start(delivery.callback());
        // Three buffers of 1024 samples leave at least two gaps to check below. Each gap is 1024 *
        // 1000000 / 44100 = 23219 us, with 1 us allowed for rounding.
        QTRY_VERIFY(delivery.sampleCount() >= 3 * 1024);
        microphone.stop();
        QVERIFY(microphone.deliversSilence());
        // Only the beginning is compared, so the reason may go on with further detail.
        QVERIFY2(microphone.silenceReason().startsWith(reason), qPrintable(microphone.silenceReason()));

        std::lock_guard<std::mutex> lock(delivery.mutex);
        QCOMPARE(distinct(delivery.threadNames), QStringList { QStringLiteral("LiveQueue") });
        QVERIFY(
            std::all_of(delivery.samples.begin(), delivery.samples.end(), [](qint16 s) { return s == 0; }));
        // Contiguous buffers: each starts where the one before ended.
        for (size_t i = 1; i < delivery.times.size(); ++i)
            QVERIFY(std::abs(delivery.times[i] - delivery.times[i - 1] - 1024 * 1000000 / 44100) <= 1);
    }

    void restarts()
    {
        Delivery first;
        Delivery second;
        Microphone microphone;
        microphone.setDevice(QStringLiteral("revuza_wave"));
        microphone.start(first.callback());
        QTRY_VERIFY(first.sampleCount() > 0);
        microphone.stop();
        microphone.start(second.callback());
        QTRY_VERIFY(second.sampleCount() >= 1024);
        microphone.stop();
        std::lock_guard<std::mutex> lock(second.mutex);
        // The second capture must read the file from its beginning again: sample 1 is -9963, which
        // neither silence nor a continued read position would give.
        QCOMPARE(second.samples[1], waveSample(1));
    }

private:
    // Holds the wave file and the configuration, so it has to last as long as the tests; its
    // destructor deletes the folder.
    QTemporaryDir home;
};

QTEST_GUILESS_MAIN(TestMicrophone)
#include "tst_microphone.moc"
