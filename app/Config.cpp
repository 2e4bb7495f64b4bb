/*
 * Holds the user's choices in one object that self() builds on first use and an exit handler
 * deletes. The constructor copies the snapshot, folder and table-index settings into members, so
 * their getters read memory and their setters change the member as well as the store. The
 * presentation, camera and per-camera settings have no member and go to QSettings on each call.
 * The getters and setters use what self() returns without a test, so they belong before the exit
 * handler has run.
 */
#include "app/Config.h"

#include "sources/PictureControl.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <cstdlib>

// Stands outside Config as its friend, because the destructor is private and std::atexit needs a
// plain function. The flag tells an instance already deleted from one not yet made; the pointer is
// null in both cases.
struct ConfigHolder
{
    static Config* instance;
    static bool destroyed;
    static void destroy()
    {
        // The QSettings object is a child of the instance, so it goes here too and writes out any
        // changes still pending.
        delete instance;
        instance = nullptr;
        destroyed = true;
    }
};

Config* ConfigHolder::instance = nullptr;
bool ConfigHolder::destroyed = false;

Config* Config::self()
{
    static QMutex creation;
    static QAtomicPointer<Config> ready;
    // The usual path takes no lock. The acquire pairs with the release below, so a thread that
    // sees the pointer also sees a finished object. The pointer is not cleared at exit, hence the
    // look at the flag.
    if (Config* existing = ready.loadAcquire())
        return ConfigHolder::destroyed ? nullptr : existing;
    QMutexLocker lock(&creation);
    if (ConfigHolder::destroyed)
        return nullptr;
    // Tested again under the lock, since another thread may have built the instance between the
    // load above and the lock.
    if (!ConfigHolder::instance) {
        ConfigHolder::instance = new Config;
        std::atexit(&ConfigHolder::destroy);
        ready.storeRelease(ConfigHolder::instance);
    }
    return ConfigHolder::instance;
}

// QSettings is made without names, so it takes the application's organization and application
// name; these must be set before the first call to self().
Config::Config()
    : QObject(nullptr)
    , settings(new QSettings(this))
{
    // With nothing stored, the invalid default converts to 0, here and for the interval.
    snapshotModeValue = settings->value(QStringLiteral("snapshotMode"), QVariant()).toInt();
    snapshotIntervalValue = settings->value(QStringLiteral("snapshotInterval"), QVariant()).toULongLong();
    // Both defaults are computed first, so every start creates the default folders.
    const QString images = defaultSaveDirectory(QStringLiteral("images"));
    snapshotPathValue = settings->value(QStringLiteral("snapshotPath"), images).toString();
    const QString videos = defaultSaveDirectory(QStringLiteral("videos"));
    recordPathValue = settings->value(QStringLiteral("recordPath"), videos).toString();
    resolutionIndexValue = settings->value(QStringLiteral("resolution"), 1).toInt();
    recordingResolutionIndexValue = settings->value(QStringLiteral("recordingResolution"), 1).toInt();
}

Config::~Config() = default;

QString Config::defaultSaveDirectory(const QString& name)
{
    // The documents folder itself may not exist yet on a fresh home.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = documents + QStringLiteral("/Diduvade Revuza/") + name;
    QDir().mkpath(folder);
    return folder;
}

// Making a path that already exists counts as success, so a read-only folder passes this first
// test and is caught by isWritable() below.
bool Config::prepareFolder(const QString& folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

QSize Config::resolutionForIndex(int index)
{
    switch (index) {
    case 0:
        return QSize(1024, 768);
    case 1:
        return QSize(1280, 720);
    // Any other number lands here, so a stored index of 7 or -1 gives 1920 x 1080 and the result
    // is a valid size in each case.
    default:
        return QSize(1920, 1080);
    }
}

ImageCanvas::SnapshotMode Config::snapshotMode()
{
    // The stored number is cast as it stands, so renumbering the enum would change the meaning of
    // existing settings.
    return static_cast<ImageCanvas::SnapshotMode>(self()->snapshotModeValue);
}

quint64 Config::snapshotInterval()
{
    return self()->snapshotIntervalValue;
}
QString Config::snapshotPath()
{
    return self()->snapshotPathValue;
}
QString Config::recordPath()
{
    return self()->recordPathValue;
}
int Config::resolutionIndex()
{
    return self()->resolutionIndexValue;
}
int Config::recordingResolutionIndex()
{
    return self()->recordingResolutionIndexValue;
}
QSize Config::resolution()
{
    return resolutionForIndex(resolutionIndex());
}
QSize Config::recordingResolution()
{
    return resolutionForIndex(recordingResolutionIndex());
}

void Config::setSnapshotMode(ImageCanvas::SnapshotMode mode)
{
    self()->snapshotModeValue = mode;
    self()->settings->setValue(QStringLiteral("snapshotMode"), int(mode));
}

void Config::setSnapshotInterval(quint64 seconds)
{
    self()->snapshotIntervalValue = seconds;
    self()->settings->setValue(QStringLiteral("snapshotInterval"), QVariant::fromValue<quint64>(seconds));
}

void Config::setSnapshotPath(const QString& path)
{
    self()->snapshotPathValue = path;
    self()->settings->setValue(QStringLiteral("snapshotPath"), path);
}

void Config::setRecordPath(const QString& path)
{
    self()->recordPathValue = path;
    self()->settings->setValue(QStringLiteral("recordPath"), path);
}

void Config::setResolutionIndex(int index)
{
    self()->resolutionIndexValue = index;
    self()->settings->setValue(QStringLiteral("resolution"), index);
}

void Config::setRecordingResolutionIndex(int index)
{
    self()->recordingResolutionIndexValue = index;
    self()->settings->setValue(QStringLiteral("recordingResolution"), index);
}

namespace {

// Per camera, in a group of its own; a serial number may hold anything, so the key is encoded.
QString cameraKey(const QString& camera, const char* name)
{
    // Encoding turns a slash into %2F, so the key cannot open a further group: camera "a/b" with
    // "resolution" gives "cameras/a%2Fb/resolution". The encoded text is plain ASCII, so Latin-1
    // loses nothing.
    return QStringLiteral("cameras/") + QString::fromLatin1(QUrl::toPercentEncoding(camera))
        + QLatin1Char('/') + QLatin1String(name);
}

// Indexed by PictureControl::Kind, so the order must follow the enum. The names are part of the
// stored keys; a renamed one no longer finds its old value.
const char* const pictureControlNames[] = { "focusAuto", "exposureAuto", "exposureTime", "whiteBalanceAuto",
    "whiteBalanceTemperature", "powerLineFrequency" };
// Catches a kind added without a name, but not two names in the wrong order.
static_assert(sizeof(pictureControlNames) / sizeof(pictureControlNames[0]) == PictureControl::KindCount);

} // namespace

bool Config::presentOnOtherScreen()
{
    return self()->settings->value(QStringLiteral("presentationScreen"), 0).toInt() == 1;
}

void Config::setPresentOnOtherScreen(bool other)
{
    self()->settings->setValue(QStringLiteral("presentationScreen"), other ? 1 : 0);
}

QString Config::preferredCamera()
{
    return self()->settings->value(QStringLiteral("camera")).toString();
}

void Config::setPreferredCamera(const QString& key)
{
    self()->settings->setValue(QStringLiteral("camera"), key);
}

QSize Config::cameraResolution(const QString& key)
{
    // A missing entry converts to an invalid QSize, which CameraSettings takes as the sign to use
    // the resolution table.
    return self()->settings->value(cameraKey(key, "resolution")).toSize();
}

QSize Config::cameraRecordingResolution(const QString& key)
{
    return self()->settings->value(cameraKey(key, "recordingResolution")).toSize();
}

void Config::setCameraResolution(const QString& key, QSize size)
{
    self()->settings->setValue(cameraKey(key, "resolution"), size);
}

void Config::setCameraRecordingResolution(const QString& key, QSize size)
{
    self()->settings->setValue(cameraKey(key, "recordingResolution"), size);
}

QMap<int, int> Config::pictureControls(const QString& key)
{
    QMap<int, int> values;
    for (int kind = 0; kind < PictureControl::KindCount; ++kind) {
        const QVariant value = self()->settings->value(cameraKey(key, pictureControlNames[kind]));
        bool ok = false;
        const int number = value.toInt(&ok);
        // Missing or non-numeric entries are left out instead of read as 0, so a camera is sent
        // just the controls with a stored number.
        if (ok)
            values.insert(kind, number);
    }
    return values;
}

void Config::setPictureControl(const QString& key, int kind, int value)
{
    if (kind >= 0 && kind < PictureControl::KindCount)
        self()->settings->setValue(cameraKey(key, pictureControlNames[kind]), value);
}
