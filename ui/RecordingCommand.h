#pragma once

#include <QObject>
#include <QString>

class ImageButton;
class ImageCanvas;
class LiveSource;
struct WindowDialogs;

// The record command of the panel and of the live bar: starts and stops the live source's
// recording and keeps both record buttons in step with it, also when the source ends the recording
// by itself. A movie is named by the wall time at its start. The source, the canvases,
// the buttons and the dialogs are the window's and outlive this; GUI thread only.
class RecordingCommand : public QObject
{
    Q_OBJECT

public:
    RecordingCommand(
        LiveSource* source, ImageCanvas* liveCanvas, const WindowDialogs& dialogs, QObject* parent);

    // The two record buttons, and the freeze button a recording releases.
    void setButtons(ImageButton* panelButton, ImageButton* barButton, ImageButton* freezeButton);
    bool isRecording() const { return recording; }
    // Starts recording with canvas's display showing it, or stops the recording under way.
    void toggle(ImageCanvas* canvas);

private:
    void setButtonsChecked(bool checked);
    QString recordingPath(const QString& folder) const;
    void ended();
    void failed(const QString& reason);

    LiveSource* source;
    ImageCanvas* liveCanvas;
    const WindowDialogs& dialogs;
    ImageButton* panelButton = nullptr;
    ImageButton* barButton = nullptr;
    ImageButton* freezeButton = nullptr;
    bool recording = false;
};
