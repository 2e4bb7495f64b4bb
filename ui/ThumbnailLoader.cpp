#include "ui/ThumbnailLoader.h"

#include "sources/PhotographSource.h"
#include "ui/ThumbnailButton.h"
#include "ui/ThumbnailWidget.h"

ThumbnailLoader::ThumbnailLoader(ThumbnailWidget* widget)
    : QThread(widget)
    , widget(widget)
    , idleToken(0)
{
    idleToken.release();
}

void ThumbnailLoader::start(QThread::Priority priority)
{
    idleToken.acquire();
    // The previous load has given its token back but its thread may not have ended yet, and
    // QThread::start() on a running thread does nothing.
    wait();
    stopRequested = false;
    QThread::start(priority);
}

void ThumbnailLoader::stop()
{
    stopRequested = true;
    idleToken.acquire();
    idleToken.release();
}

void ThumbnailLoader::run()
{
    const QSize size(56, 50);
    for (int i = 0; i < widget->fileList.size() && !stopRequested; ++i) {
        QImage thumbnail = PhotographSource::loadPicture(widget->fileList.at(i), size);
        if (!thumbnail.isNull())
            thumbnail = thumbnail.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        ThumbnailButton* button = widget->buttons.at(i);
        // Queued to the button itself, so a delivery to a button deleted meanwhile is dropped.
        QMetaObject::invokeMethod(
            button, [button, thumbnail] { button->setImage(thumbnail); }, Qt::QueuedConnection);
    }
    idleToken.release();
}
