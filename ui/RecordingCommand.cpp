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
    if (recording) {
        source->stopRecord();
        canvas->osd->stopOsdRecord();
        setButtonsChecked(false);
        recording = false;
        return;
    }
    const QString folder = Config::recordPath();
    if (!QFileInfo(folder).isDir()) {
        setButtonsChecked(false);
        dialogs.showError(tr("Please select a folder first."));
        return;
    }
    if (!source->running()) {
        setButtonsChecked(false);
        dialogs.showError(tr("No camera is connected. Connect the camera and try again."));
        return;
    }
    source->startRecord(recordingPath(folder));
    if (!source->running()) {
        // The camera went away as the recording began.
        setButtonsChecked(false);
        dialogs.showError(tr("No camera is connected. Connect the camera and try again."));
        return;
    }
    canvas->osd->osdRecord();
    recording = true;
    if (canvas->frozen) {
        {
            QMutexLocker locker(&canvas->mutex);
            canvas->frozen = false;
        }
        freezeButton->setChecked(false);
    }
    setButtonsChecked(true);
}

// The live source ended the recording by itself; its clock belongs to the live canvas.
void RecordingCommand::ended()
{
    if (!recording)
        return;
    recording = false;
    liveCanvas->osd->stopOsdRecord();
    setButtonsChecked(false);
}

// Shown after the live source has finished its own clean-up, which ends the recording at once.
void RecordingCommand::failed(const QString& reason)
{
    QMetaObject::invokeMethod(
        this, [this, reason] { dialogs.showError(tr("The recording could not be saved: %1").arg(reason)); },
        Qt::QueuedConnection);
}
