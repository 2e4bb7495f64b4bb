#pragma once

#include "sources/ICaptureCB.h"

#include <QImage>

#include <atomic>
#include <cstring>
#include <mutex>

// A frame sink that keeps what arrived and, like the canvas, leaves its processed picture in the
// caller's buffer: with `mark` set it paints a black square in the middle of every frame. With
// `held` set it wants no frame, as a frozen canvas with nothing changed over it.
class LastFrameSink : public ICaptureCB
{
public:
    void imageCaptured(const QImage& image) override
    {
        QImage rgb = image.convertToFormat(QImage::Format_RGB888);
        imageCaptured(rgb.bits(), rgb.width(), rgb.height(), false, false);
    }
    void imageCaptured(void* data, int width, int height, bool, bool) override
    {
        QImage frame(static_cast<uchar*>(data), width, height, width * 3, QImage::Format_RGB888);
        std::lock_guard<std::mutex> lock(mutex);
        last = frame.copy();
        ++count;
        if (QColor(frame.pixel(width / 2, height / 16)).red() > 200)
            ++redFrames;
        if (mark) {
            for (int y = height * 3 / 8; y < height * 5 / 8; ++y)
                std::memset(frame.scanLine(y) + width * 3 / 8 * 3, 0, size_t(width / 4) * 3);
        }
    }
    void startAutoRefresh() override { }
    void stopAutoRefresh() override { }
    bool wantsFrame(bool) override { return !held; }

    int frames()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
    int reds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return redFrames;
    }
    QImage lastFrame()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }

    std::mutex mutex;
    QImage last;
    int count = 0;
    int redFrames = 0; // frames whose top middle is red
    bool mark = false;
    std::atomic<bool> held { false };
};
