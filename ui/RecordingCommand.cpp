#include "ui/RecordingCommand.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"
#include "canvas/TimestampedFile.h"
#include "media/Clock.h"
#include "sources/LiveSource.h"
#include "ui/WindowDialogs.h"
#include "widgets/ImageButton.h"

#include <QFileInfo>
#include <QMutexLocker>

RecordingCommand::RecordingCommand(
    LiveSource* source, ImageCanvas* liveCanvas, const WindowDialogs& dialogs, QObject* parent)
    : QObject(parent)
    , source(source)
    , liveCanvas(liveCanvas)
    , dialogs(dialogs)
{
    connect(source, &LiveSource::recordingFailed, this, &RecordingCommand::failed);
    connect(source, &LiveSource::recordingStopped, this, &RecordingCommand::ended);
    connect(source, &LiveSource::recordingCut, this, &RecordingCommand::cut);
    connect(source, &LiveSource::feedChanged, this, &RecordingCommand::feedChanged);
    noteTimer.setSingleShot(true);
    noteTimer.setInterval(noteMs);
    connect(&noteTimer, &QTimer::timeout, this,
        [this] { this->liveCanvas->setRecordingNote(ImageCanvas::RecordingNote::None); });
}

void RecordingCommand::setButtons(ImageButton* panelButton, ImageButton* barButton, ImageButton* freezeButton)
{
    this->panelButton = panelButton;
    this->barButton = barButton;
    this->freezeButton = freezeButton;
}

void RecordingCommand::setButtonsChecked(bool checked)
{
    panelButton->setChecked(checked);
    barButton->setChecked(checked);
}

// Never the name of an existing movie: a second recording within the same second gets "_2".
QString RecordingCommand::recordingPath(const QString& folder) const
{
    return TimestampedFile::firstFreePath(folder, Clock::current().wallTime(), QStringLiteral("mov"));
}

void RecordingCommand::toggle(ImageCanvas* canvas)
{
    // The presenter has taken over: a cut recording no longer goes on by itself.
    resumePending = false;
    if (recording) {
        source->stopRecord();
        canvas->osd->stopOsdRecord();
        setButtonsChecked(false);
        recording = false;
        return;
    }
    if (!start(canvas))
        setButtonsChecked(false);
}

bool RecordingCommand::start(ImageCanvas* canvas)
{
    const QString folder = Config::recordPath();
    if (!Config::prepareFolder(folder)) {
        refuse(tr("Please select a folder first."));
        return false;
    }
    const QString noCamera = tr("No camera is connected. Connect the camera and try again.");
    if (!source->running()) {
        if (!toldNoCamera)
            refuse(noCamera);
        toldNoCamera = true;
        return false;
    }
    if (source->feed() == LiveSource::Feed::Unshowable) {
        refuse(tr("The camera sends pictures that cannot be shown."));
        return false;
    }
    source->startRecord(recordingPath(folder));
    if (!source->running()) {
        // The camera went away as the recording began.
        refuse(noCamera);
        toldNoCamera = true;
        return false;
    }
    canvas->osd->osdRecord();
    recording = true;
    recordingCamera = source->camera().key();
    if (canvas->frozen) {
        {
            QMutexLocker locker(&canvas->mutex);
            canvas->frozen = false;
        }
        freezeButton->setChecked(false);
    }
    setButtonsChecked(true);
    return true;
}

void RecordingCommand::refuse(const QString& text)
{
    if (boxOpen)
        return;
    boxOpen = true;
    dialogs.showError(text);
    boxOpen = false;
}

// No frame may come to repaint the canvas, so the clock is taken off it at once.
void RecordingCommand::stopClock()
{
    liveCanvas->osd->stopOsdRecord();
    liveCanvas->update();
}

// The live source ended the recording by itself; its clock belongs to the live canvas.
void RecordingCommand::ended()
{
    if (!recording)
        return;
    recording = false;
    stopClock();
    setButtonsChecked(false);
}

void RecordingCommand::cut()
{
    if (!recording)
        return;
    resumePending = true;
    cutAt = Clock::current().wallTime();
    if (source->feed() == LiveSource::Feed::Lost)
        liveCanvas->setNotice(ImageCanvas::Notice::RecordingSaved);
}

void RecordingCommand::feedChanged()
{
    const LiveSource::Feed feed = source->feed();
    if (feed == LiveSource::Feed::Lost && recording)
        stopClock();
    if (feed != LiveSource::Feed::Live)
        return;
    toldNoCamera = false;
    if (!resumePending)
        return;
    resumePending = false;
    // Another camera is another scene: its pictures do not continue this recording.
    const bool sameCamera = source->camera().key() == recordingCamera;
    if (!sameCamera)
        return;
    const bool inTime = cutAt.secsTo(Clock::current().wallTime()) <= resumeWindowS;
    const bool resumed = inTime && start(liveCanvas);
    liveCanvas->setRecordingNote(
        resumed ? ImageCanvas::RecordingNote::Resumed : ImageCanvas::RecordingNote::NotResumed);
    noteTimer.start();
}

// Shown after the live source has finished its own clean-up, which ends the recording at once.
void RecordingCommand::failed(const QString& reason)
{
    QMetaObject::invokeMethod(
        this, [this, reason] { dialogs.showError(tr("The recording could not be saved: %1").arg(reason)); },
        Qt::QueuedConnection);
}
