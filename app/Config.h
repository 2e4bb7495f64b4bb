#pragma once

#include "canvas/ImageCanvas.h"

#include <QMap>
#include <QObject>
#include <QSize>
#include <QString>

class QSettings;

// The user's persistent choices, read once at creation and written through at every change.
// Accessors are static and reach the instance through self(); callers never keep a pointer.
class Config : public QObject
{
    Q_OBJECT

public:
    static Config* self();
    static QString defaultSaveDirectory(const QString& name);
    // Makes folder with every missing parent; false when it cannot be made or written.
    static bool prepareFolder(const QString& folder);
    static QSize resolutionForIndex(int index);

    static ImageCanvas::SnapshotMode snapshotMode();
    static quint64 snapshotInterval();
    static QString snapshotPath();
    static QString recordPath();
    static int resolutionIndex();
    static int recordingResolutionIndex();
    static QSize resolution();
    static QSize recordingResolution();

    static void setSnapshotMode(ImageCanvas::SnapshotMode mode);
    static void setSnapshotInterval(quint64 seconds);
    static void setSnapshotPath(const QString& path);
    static void setRecordPath(const QString& path);
    static void setResolutionIndex(int index);
    static void setRecordingResolutionIndex(int index);

    // Full screen on the screen the window is not on, when there is one.
    static bool presentOnOtherScreen();
    static void setPresentOnOtherScreen(bool other);

    // The chosen camera by its key (vendor, product and serial number); empty for none.
    static QString preferredCamera();
    static void setPreferredCamera(const QString& key);
    // A camera's own sizes, for cameras whose sizes are not the resolution table; invalid when
    // none is stored.
    static QSize cameraResolution(const QString& key);
    static QSize cameraRecordingResolution(const QString& key);
    static void setCameraResolution(const QString& key, QSize size);
    static void setCameraRecordingResolution(const QString& key, QSize size);
    // A camera's picture controls as chosen, by PictureControl::Kind.
    static QMap<int, int> pictureControls(const QString& key);
    static void setPictureControl(const QString& key, int kind, int value);

private:
    Config();
    ~Config() override;
    friend struct ConfigHolder;

    QSettings* settings;
    int snapshotModeValue;
    quint64 snapshotIntervalValue;
    QString snapshotPathValue;
    QString recordPathValue;
    int resolutionIndexValue;
    int recordingResolutionIndexValue;
};
