#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

class ImageButton;
class ImageCanvas;
class LiveSource;
struct WindowDialogs;

// The record command of the panel and of the live bar: starts and stops the live source's
// recording and keeps both record buttons in step with it, also when the source ends the recording
// by itself. A recording an unplug cut short goes on by itself in a new movie when the same camera is
// back within resumeWindowS seconds. A movie is named by the wall time at its start, which also
// times that window. The source, the canvases, the buttons and the dialogs are the window's and
// outlive this; GUI thread only.
class RecordingCommand : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 resumeWindowS = 60;
    // Milliseconds the note on a returned camera stays up.
    static constexpr int noteMs = 6000;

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
    // Starts a recording shown on canvas; false, with the reason said, when it cannot.
    bool start(ImageCanvas* canvas);
    void stopClock();
    void ended();
    void cut();
    void feedChanged();
    void failed(const QString& reason);
    // One box at a time: presses while one is open, or while the canvas already says there is
    // no camera, add no more.
    void refuse(const QString& text);

    LiveSource* source;
    ImageCanvas* liveCanvas;
    const WindowDialogs& dialogs;
    ImageButton* panelButton = nullptr;
    ImageButton* barButton = nullptr;
    ImageButton* freezeButton = nullptr;
    bool recording = false;
    bool boxOpen = false;
    bool toldNoCamera = false;
    bool resumePending = false;
    QDateTime cutAt;
    QString recordingCamera; // the key of the camera recorded from
    QTimer noteTimer;
};
