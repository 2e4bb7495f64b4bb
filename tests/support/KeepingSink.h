/*
 * Collects QImage frames in order of arrival, only counts raw ones, and takes no lock.
 */
#pragma once

#include "sources/ICaptureCB.h"

#include <QImage>
#include <QList>

// A frame sink that keeps what it is given.
class KeepingSink final : public ICaptureCB
{
public:
    // The stored QImage shares its pixel data with the caller's; nothing is deep-copied.
    void imageCaptured(const QImage& image) override { images.append(image); }
    void imageCaptured(void*, int, int, bool, bool) override { ++rawFrames; }
    void startAutoRefresh() override { refreshing = true; }
    void stopAutoRefresh() override { refreshing = false; }

    QList<QImage> images;
    int rawFrames = 0;
    bool refreshing = false;
};
