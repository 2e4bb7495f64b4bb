#pragma once

#include <QSemaphore>
#include <QThread>

#include <atomic>

class ThumbnailWidget;

// Decodes and shrinks the strip's thumbnails on a pool of worker threads (all cores but one, at
// least two) and hands each to its button on the GUI thread, in file order. One load per start();
// stop() ends it once the pictures being decoded are done, and returns when no worker runs.
class ThumbnailLoader : public QThread
{
    Q_OBJECT

public:
    explicit ThumbnailLoader(ThumbnailWidget* widget);

    void start(QThread::Priority priority);
    void stop();

protected:
    void run() override;

private:
    ThumbnailWidget* widget;
    std::atomic_bool stopRequested { false };
    // Holds its one token while no load runs.
    QSemaphore idleToken;
};
