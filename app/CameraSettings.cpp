#include "app/CameraSettings.h"

#include "app/Config.h"
#include "sources/LiveSource.h"

CameraSettings::CameraSettings(LiveSource* source, QObject* parent)
    : QObject(parent)
    , source(source)
{
    connect(source, &LiveSource::cameraOpened, this, &CameraSettings::cameraOpened);
    source->setPreferredCamera(Config::preferredCamera());
}

QSize CameraSettings::liveSize(const CameraInfo& camera)
{
    const QSize stored = camera.isDocumentCamera() ? QSize() : Config::cameraResolution(camera.key());
    return stored.isValid() ? stored : Config::resolution();
}

QSize CameraSettings::recordingSize(const CameraInfo& camera)
{
    const QSize stored
        = camera.isDocumentCamera() ? QSize() : Config::cameraRecordingResolution(camera.key());
    return stored.isValid() ? stored : Config::recordingResolution();
}

void CameraSettings::cameraOpened(const CameraInfo& camera)
{
    // The document camera's sizes are the source's own until another camera has been in use.
    if (!camera.isDocumentCamera() || otherCameraUsed) {
        source->setResolution(liveSize(camera));
        source->setRecordingResolution(recordingSize(camera));
    }
    otherCameraUsed = !camera.isDocumentCamera();
    // In kind order, so that a mode is set before the value it frees.
    const QMap<int, int> values = Config::pictureControls(camera.key());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        source->setPictureControl(PictureControl::Kind(it.key()), it.value());
}

// Compiled here rather than in the library's shared moc unit, so that programs which use only
// the settings store do not pull the live source, and with it libuvc, in.
#include "moc_CameraSettings.cpp"
