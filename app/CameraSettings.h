#pragma once

#include "sources/CameraInfo.h"

#include <QObject>

class LiveSource;

// Keeps the live source on the user's camera choices: the chosen camera from the start, and each
// camera's sizes and picture controls set again whenever it is opened. GUI thread only.
class CameraSettings : public QObject
{
    Q_OBJECT

public:
    CameraSettings(LiveSource* source, QObject* parent);

    // The live and recording sizes for a camera: the resolution table's for the document camera,
    // else its own stored ones, else the table's (the source takes the nearest it offers).
    static QSize liveSize(const CameraInfo& camera);
    static QSize recordingSize(const CameraInfo& camera);

private slots:
    void cameraOpened(const CameraInfo& camera);

private:
    LiveSource* source;
    bool otherCameraUsed = false;
};
