#pragma once

#include <QSemaphore>
#include <QThread>

#include <atomic>

class ThumbnailWidget;

// Decodes and shrinks the strip's thumbnails in file order, off the GUI thread, and hands each to
// its button on the GUI thread. One load per start(); stop() ends it after the current picture.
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
