#pragma once

#include "tools/ToolWindow.h"

class ToolHost;
class QComboBox;
class QLineEdit;

// A form over a copy of the settings: resolutions, snapshot mode and interval, and the two
// folders. OK writes every value and hands both resolutions to the live camera; Cancel writes
// nothing.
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
    ToolHost* host;
    QComboBox* captureCombo;
    QComboBox* intervalCombo;
    QLineEdit* sourceEdit;
    QLineEdit* snapshotPathEdit;
    QLineEdit* recordPathEdit;
    QComboBox* resolutionCombo;
    QComboBox* recordingResolutionCombo;
};
