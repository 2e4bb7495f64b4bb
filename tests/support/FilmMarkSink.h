#pragma once

#include "sources/ICaptureCB.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <mutex>

// The film fixtures show frame n as eight bars of 20 pixels, bit 0 at the left, white for 1;
// -1 for a picture that is not one of them.
inline int frameMark(const QImage& image)
{
    if (image.width() != 160 || image.height() != 120)
        return -1;
    int mark = 0;
    for (int bit = 0; bit < 8; ++bit) {
        if (qGray(image.pixel(bit * 20 + 10, 60)) > 128)
            mark |= 1 << bit;
    }
    return mark;
}

// Records what a film source hands its canvas: how many pictures, the mark of the last, the
// thread they came on and the redraw calls. It wants a picture again only while `repeats` is set,
// as a canvas over which something changed.
class FilmMarkSink : public ICaptureCB
{
public:
    void imageCaptured(const QImage& image) override
    {
        const int mark = frameMark(image);
        std::lock_guard<std::mutex> lock(mutex);
        ++frameCount;
        lastMark = mark;
        markLog << mark;
        lastImage = image.copy();
        if (QThread::currentThread() == gui)
            deliveredOnGuiThread = true;
    }
    void imageCaptured(void*, int, int, bool, bool) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        rawCalls = true;
    }
    void startAutoRefresh() override { redraw << QStringLiteral("start"); }
    void stopAutoRefresh() override { redraw << QStringLiteral("stop"); }
    bool wantsFrame(bool repeat) override { return !repeat || repeats; }

    int frames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return frameCount;
    }
    int mark()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lastMark;
    }
    // The marks of the pictures after the first `frames` ones, in order.
    QList<int> marksAfter(int frames)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return markLog.mid(frames);
    }
    QImage image()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return lastImage;
    }
    QStringList takeRedraw()
    {
        QStringList calls;
        calls.swap(redraw);
        return calls;
    }

    QThread* const gui = QThread::currentThread();
    std::mutex mutex; // a lock the thread checker sees
    int frameCount = 0;
    int lastMark = -1;
    QList<int> markLog;
    QImage lastImage;
    bool deliveredOnGuiThread = false;
    bool rawCalls = false;
    QStringList redraw; // GUI thread only
    std::atomic<bool> repeats { true };
};
