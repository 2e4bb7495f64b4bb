#pragma once

#include "sources/CameraInfo.h"
#include "sources/PictureControl.h"
#include "tools/ToolWindow.h"

#include <QList>
#include <QSize>

class ToolHost;
class QComboBox;
class QLineEdit;
class QSpinBox;

// A form over a copy of the settings: the camera when there are several, resolutions (the table
// for the document camera, the camera's own sizes for another), snapshot mode and interval, the
// two folders, and the picture controls the open camera offers. OK writes every value and hands
// them to the live camera; Cancel writes nothing.
class SettingsToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    SettingsToolWindow(ImageButton* toolButton, ToolHost* host);

public slots:
    void recordingResolutionChanged(int index);
    void snapshotFileBrowse();
    void recordFileBrowse();
    void settingsOk();

private:
    // One row of picture controls: a mode list and, where the camera has one, its value.
    struct PictureRow
    {
        PictureControl::Kind modeKind;
        PictureControl::Kind valueKind;
        QComboBox* mode = nullptr;
        QSpinBox* value = nullptr;
    };

    int addPictureRows(const PictureControls& controls, int top);
    void writePictureControls();
    QSize cameraSize(const QComboBox* list) const;

    ToolHost* host;
    QComboBox* captureCombo;
    QComboBox* intervalCombo;
    QLineEdit* sourceEdit;
    QLineEdit* snapshotPathEdit;
    QLineEdit* recordPathEdit;
    // The whole paths; the fields may show them shortened.
    QString snapshotFolder;
    QString recordFolder;
    QComboBox* resolutionCombo;
    QComboBox* recordingResolutionCombo;
    QComboBox* cameraCombo = nullptr; // only with more than one camera on the bus
    QList<CameraInfo> cameraList;
    CameraInfo openCamera;
    QList<QSize> cameraSizes; // the open camera's own sizes; empty for the resolution table
    QList<PictureRow> pictureRows;
    QComboBox* powerLineCombo = nullptr;
    QComboBox* presentationCombo = nullptr; // only with a second screen
};
