/*
 * Records sound on a worker thread and hands it to a callback as buffers on one rising time line.
 * start() settles the device name and launches the thread, which captures until the device fails
 * or proves mute and then goes over to plain silence until stop() raises a flag and joins it.
 * Sound and silence both pass through one delivery step that notes where the time line has got to,
 * so that either can carry on from the other. The flags are atomic and the reason text has a
 * mutex, because other threads may ask for them during a recording.
 */
#include "media/Microphone.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <alsa/asoundlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <limits>
#include <mutex>
#include <vector>

namespace {

constexpr unsigned sampleRate = 44100;
constexpr int periodFrames = 1024;
constexpr unsigned latencyUs = 100000;
constexpr int waitMs = 100;
// A device that has delivered nothing for this long is bridged with silence until it has data again.
constexpr int silentDeviceMs = 1000;

// Rounds down: 1024 frames give 23219 µs, not 23219.95. The pacing code therefore converts running
// frame totals instead of adding up rounded periods.
qint64 framesToUs(qint64 frames)
{
    return frames * 1000000 / sampleRate;
}

QString readLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readLine()).trimmed();
}

void sleepUntil(qint64 monotonicUs)
{
    timespec until { time_t(monotonicUs / 1000000), long(monotonicUs % 1000000) * 1000 };
    // The deadline is absolute, so going back to sleep after a signal does not lengthen the wait,
    // and a deadline already past returns at once.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) { }
}

// Asks the desktop's sound server to let go of a card (the device reservation protocol) and
// holds the card's reservation name until destroyed.
class CardReservation
{
public:
    // Asks for the name plainly first, and with replacement only after the present owner has
    // agreed to let go. Each failure just leaves held false; the caller goes on to open the card
    // regardless.
    explicit CardReservation(const QString& alsaName)
    {
        const int card = cardIndex(alsaName);
        if (card < 0)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        service = QStringLiteral("org.freedesktop.ReserveDevice1.Audio%1").arg(card);
        const uint doNotQueue = 4;
        const uint replaceExisting = 2;
        uint result = requestName(bus, doNotQueue);
        if (result != primaryOwner && releaseRequested(bus, card))
            result = requestName(bus, doNotQueue | replaceExisting);
        if (result == primaryOwner)
            held = true;
        else
            qDebug().noquote() << "Microphone: the sound server keeps" << service;
    }
    // Gives the name back so that the sound server can take the card again.
    ~CardReservation()
    {
        if (!held)
            return;
        QDBusMessage release = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("ReleaseName"));
        release << service;
        QDBusConnection::sessionBus().call(release, QDBus::Block, timeoutMs);
    }
    CardReservation(const CardReservation&) = delete;
    CardReservation& operator=(const CardReservation&) = delete;

private:
    static constexpr uint primaryOwner = 1;
    static constexpr int timeoutMs = 3000;
    QString service;
    bool held = false;

    // Finds the card number in an ALSA name: "plughw:CARD=Cam,DEV=0" is looked up as "Cam" and
    // "hw:1,0" as "1". Names of another form, such as "default", give -1 and are not reserved.
    static int cardIndex(const QString& alsaName)
    {
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("^(?:plug)?hw:(?:CARD=)?([^,]+)")).match(alsaName);
        if (!match.hasMatch())
            return -1;
        return snd_card_get_index(match.captured(1).toLocal8Bit().constData());
    }

    uint requestName(QDBusConnection& bus, uint flags) const
    {
        QDBusMessage request = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("RequestName"));
        request << service << flags;
        const QDBusMessage reply = bus.call(request, QDBus::Block, timeoutMs);
        // An error, a timeout or an empty reply becomes 0, which differs from primaryOwner and so
        // counts as a refusal.
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            ? reply.arguments().constFirst().toUInt()
            : 0;
    }

    bool releaseRequested(QDBusConnection& bus, int card) const
    {
        QDBusMessage request = QDBusMessage::createMethodCall(service,
            QStringLiteral("/org/freedesktop/ReserveDevice1/Audio%1").arg(card),
            QStringLiteral("org.freedesktop.ReserveDevice1"), QStringLiteral("RequestRelease"));
        // The argument is the priority of the request; the largest int outranks whatever priority
        // the owner holds the card with.
        request << std::numeric_limits<int>::max();
        const QDBusMessage reply = bus.call(request, QDBus::Block, timeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().constFirst().toBool();
    }
};

} // namespace

class Microphone::Private
{
public:
    QString device;
    // Tells an empty name that was set, which means silence, from no name set, which means looking
    // for the camera's card.
    bool deviceSet = false;
    QThread* thread = nullptr;
    Callback callback;
    std::atomic<bool> stopping { false };
    std::atomic<bool> silence { false };
    mutable std::mutex reasonMutex;
    QString reason;
    // Where the delivered time line has got to, so that silence continues it.
    qint64 lastPtsUs = std::numeric_limits<qint64>::min();
    // End of the last delivered buffer. It has a meaning only once lastPtsUs has left its minimum,
    // the mark for "nothing delivered yet".
    qint64 nextPtsUs = 0;

    void run(const QString& name);
    void capture(const QString& name);
    void deliverSilence(const QString& why);
    // Silence from where the time line has got to up to untilUs, in whole periods unless partial.
    void bridgeTo(qint64 untilUs, bool partial);
    void deliver(const qint16* samples, int frames, qint64 ptsUs)
    {
        callback(samples, frames, ptsUs);
        lastPtsUs = ptsUs;
        nextPtsUs = ptsUs + framesToUs(frames);
    }
};

void Microphone::Private::run(const QString& name)
{
    lastPtsUs = std::numeric_limits<qint64>::min();
    if (name.isEmpty()) {
        deliverSilence(QStringLiteral("no camera microphone found"));
        return;
    }
    capture(name);
    // capture() returning without a stop means it gave the device up, so silence takes over with
    // the reason it left.
    if (!stopping)
        deliverSilence(reason);
}

// Returns on stop, or with the reason set when the device cannot be used (any more).
void Microphone::Private::capture(const QString& name)
{
    // Taken before the device is opened and released on return, after the device has been closed
    // on each path, so that the sound server does not get the name while the card is still in use
    // here.
    const CardReservation reservation(name);
    const auto setReason = [this](const QString& why) {
        std::lock_guard<std::mutex> lock(reasonMutex);
        reason = why;
    };
    snd_pcm_t* pcm = nullptr;
    // Non-blocking, so that a busy card fails here instead of holding up the thread, and a read
    // without data returns -EAGAIN.
    int ret = snd_pcm_open(&pcm, name.toLocal8Bit().constData(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK);
    if (ret < 0) {
        setReason(QStringLiteral("cannot open %1: %2").arg(name, QString::fromLocal8Bit(snd_strerror(ret))));
        return;
    }
    ret = snd_pcm_set_params(
        pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, sampleRate, 1, latencyUs);
    // The loop waits for data before its first read, so no read would start the stream; it has to
    // be started explicitly.
    if (ret >= 0)
        ret = snd_pcm_start(pcm);
    if (ret < 0) {
        setReason(QStringLiteral("cannot capture from %1: %2")
                      .arg(name, QString::fromLocal8Bit(snd_strerror(ret))));
        snd_pcm_close(pcm);
        return;
    }
    std::vector<qint16> buffer(periodFrames);
    qint64 firstPtsUs = -1;
    qint64 delivered = 0;
    int idleMs = 0;
    while (!stopping) {
        ret = snd_pcm_wait(pcm, waitMs);
        if (ret == 0) {
            // Ten empty waits of 100 ms in a row reach the limit. The count is reset only by real
            // sound, so from then on each further empty wait comes past this test and extends the
            // silence.
            if ((idleMs += waitMs) < silentDeviceMs)
                continue;
            if (lastPtsUs == std::numeric_limits<qint64>::min()) {
                // Never a sound: silence at real time from now on, as for a missing device.
                setReason(QStringLiteral("%1 delivers no sound").arg(name));
                break;
            }
            // A card can fall quiet and recover: the recording keeps its time line meanwhile, held
            // back by the latency so that sound captured before it came in still fits.
            if (!silence) {
                setReason(QStringLiteral("%1 delivers no sound").arg(name));
                qDebug().noquote() << "Microphone: recording silence until sound comes back," << reason;
                silence = true;
            }
            // One wait of 100 ms is worth about four periods of 23 ms; what is left of it stays
            // open for the next round.
            bridgeTo(captureClockUs() - qint64(latencyUs), false);
            continue;
        }
        // A failed wait is treated like a failed read, so both go through the same recovery below.
        snd_pcm_sframes_t frames = ret < 0 ? ret : snd_pcm_readi(pcm, buffer.data(), periodFrames);
        if (frames == -EAGAIN)
            continue;
        if (frames < 0) {
            ret = snd_pcm_recover(pcm, int(frames), 1);
            if (ret >= 0)
                ret = snd_pcm_start(pcm);
            // Recovery from an overrun leaves the stream prepared, hence the new start. A start
            // answered with -EBADFD only says that the stream was not in that state, for instance
            // because it resumed and already runs, so the loop goes on.
            if (ret < 0 && ret != -EBADFD) {
                setReason(QStringLiteral("%1 failed: %2")
                              .arg(name, QString::fromLocal8Bit(snd_strerror(int(frames)))));
                break;
            }
            continue;
        }
        idleMs = 0;
        // Dates the buffer back from the moment of reading. With 1024 frames read and 441 still
        // queued, the first sample is 1465 frames old, so its time is readUs - 33219 µs. The bound
        // lastPtsUs + 1 keeps the times strictly rising when the clock and the queue length
        // disagree.
        const qint64 readUs = captureClockUs();
        snd_pcm_sframes_t queued = 0;
        if (snd_pcm_delay(pcm, &queued) < 0 || queued < 0)
            queued = 0;
        // The first sample was captured before everything still queued behind it.
        qint64 ptsUs = std::max(readUs - framesToUs(queued + frames), lastPtsUs + 1);
        if (silence) {
            // Sound is back: silence fills the rest of the gap exactly, and the pace starts anew.
            bridgeTo(ptsUs, true);
            // If the silence already reaches past the time of the first sound, the sound is moved
            // to the end of the silence so that the two do not overlap.
            ptsUs = std::max(ptsUs, nextPtsUs);
            silence = false;
            firstPtsUs = -1;
            delivered = 0;
            qDebug().noquote() << "Microphone:" << name << "delivers sound again";
        }
        deliver(buffer.data(), int(frames), ptsUs);
        if (firstPtsUs < 0)
            firstPtsUs = ptsUs;
        delivered += frames;
        // Devices without a clock of their own (null, files) would deliver faster than real time.
        const qint64 dueUs = firstPtsUs + framesToUs(delivered);
        // dueUs is when the frames delivered so far would have ended in real time. Being up to
        // half a period early, about 11.6 ms, is ordinary jitter; only a larger lead is slept off.
        if (captureClockUs() < dueUs - framesToUs(periodFrames) / 2)
            sleepUntil(dueUs);
    }
    snd_pcm_close(pcm);
}

// Fills the gap from nextPtsUs on, each delivery moving that mark forward. A gap of 100000 µs is
// 4410 frames: four whole periods, and with partial a last buffer of 314. Less than one frame, or
// a negative gap, delivers nothing.
void Microphone::Private::bridgeTo(qint64 untilUs, bool partial)
{
    static const std::vector<qint16> zeros(periodFrames, 0);
    while (!stopping) {
        const qint64 gapFrames = (untilUs - nextPtsUs) * sampleRate / 1000000;
        if (gapFrames <= 0 || (!partial && gapFrames < periodFrames))
            return;
        deliver(zeros.data(), int(std::min<qint64>(gapFrames, periodFrames)), nextPtsUs);
    }
}

void Microphone::Private::deliverSilence(const QString& why)
{
    {
        std::lock_guard<std::mutex> lock(reasonMutex);
        reason = why;
    }
    silence = true;
    qDebug().noquote() << "Microphone: recording silence," << why;
    const std::vector<qint16> zeros(periodFrames, 0);
    // Silence takes up where the device's sound ended, so that a card that fell quiet leaves no hole
    // in the time line; before any sound it starts now, so that it cannot lead the pictures.
    const qint64 startUs = lastPtsUs == std::numeric_limits<qint64>::min() ? captureClockUs() : nextPtsUs;
    for (qint64 frames = 0; !stopping; frames += periodFrames) {
        const qint64 ptsUs = startUs + framesToUs(frames);
        // A buffer goes out when its last sample would have been recorded, just as a device would
        // deliver it. If startUs lies in the past, the sleeps return at once until the silence has
        // caught up.
        sleepUntil(ptsUs + framesToUs(periodFrames));
        // Checked again after the sleep, so that a stop raised meanwhile gets no further buffer.
        if (!stopping)
            deliver(zeros.data(), periodFrames, ptsUs);
    }
}

Microphone::Microphone(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

Microphone::~Microphone()
{
    stop();
}

QString Microphone::cameraDevice(int usbBus, int usbAddress)
{
    return findCameraDevice(QStringLiteral("/proc/asound"), usbBus, usbAddress);
}

// A card whose bus and address match is returned at once; otherwise the matching card with the
// lowest number serves, also when its bus and address differ from those asked for.
QString Microphone::findCameraDevice(const QString& asoundRoot, int usbBus, int usbAddress)
{
    const QDir root(asoundRoot);
    std::vector<int> cards;
    const QRegularExpression cardName(QStringLiteral("^card(\\d+)$"));
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch match = cardName.match(entry);
        if (match.hasMatch())
            cards.push_back(match.captured(1).toInt());
    }
    // Sorted as numbers, because the folder listing is ordered by name and would put card10 before
    // card2.
    std::sort(cards.begin(), cards.end());
    QString first;
    for (int card : cards) {
        const QString folder = root.filePath(QStringLiteral("card%1").arg(card));
        if (readLine(folder + QStringLiteral("/usbid"))
                .compare(QLatin1String("04fc:6330"), Qt::CaseInsensitive)
            != 0)
            continue;
        const QString id = readLine(folder + QStringLiteral("/id"));
        if (id.isEmpty())
            continue;
        const QString name = QStringLiteral("plughw:CARD=%1,DEV=0").arg(id);
        const QStringList busAddress = readLine(folder + QStringLiteral("/usbbus")).split(QLatin1Char('/'));
        // The file holds text such as "001/004", which toInt() reads as 1 and 4 despite the
        // leading zeros.
        if (usbBus >= 0 && usbAddress >= 0 && busAddress.size() == 2 && busAddress[0].toInt() == usbBus
            && busAddress[1].toInt() == usbAddress)
            return name;
        if (first.isEmpty())
            first = name;
    }
    return first;
}

qint64 Microphone::captureClockUs()
{
    timespec now {};
    // Has to be the same clock that sleepUntil() waits on, since presentation times are passed to
    // it as deadlines.
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void Microphone::setDevice(const QString& alsaName)
{
    d->device = alsaName;
    d->deviceSet = true;
}

QString Microphone::device() const
{
    // Without a set name the lookup runs anew on each call, so a camera plugged in later is found
    // by the next start().
    return d->deviceSet ? d->device : cameraDevice();
}

// Does nothing while a thread exists, and the new callback is then dropped. The state is reset
// before the thread is created, so the worker cannot see leftovers of the previous run.
void Microphone::start(Callback callback)
{
    if (d->thread)
        return;
    d->callback = std::move(callback);
    d->stopping = false;
    d->silence = false;
    {
        std::lock_guard<std::mutex> lock(d->reasonMutex);
        d->reason.clear();
    }
    // Settled here and copied into the thread: a later setDevice() takes effect only with the next
    // start().
    const QString name = device();
    d->thread = QThread::create([this, name] { d->run(name); });
    // QThread also gives the thread this name at the system level.
    d->thread->setObjectName(QStringLiteral("LiveQueue"));
    d->thread->start();
}

// The callback is cleared only after the join, since the worker may be calling it until then. Must
// not be called from the callback, as it would wait for its own thread.
void Microphone::stop()
{
    if (!d->thread)
        return;
    d->stopping = true;
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
    d->callback = nullptr;
}

bool Microphone::isRunning() const
{
    return d->thread != nullptr;
}

bool Microphone::deliversSilence() const
{
    // Keeps its last value after stop(), until the next start() clears it.
    return d->silence;
}

QString Microphone::silenceReason() const
{
    std::lock_guard<std::mutex> lock(d->reasonMutex);
    return d->reason;
}
