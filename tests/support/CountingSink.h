/*
 * Forwards every capture callback to a real canvas and counts the frames of both forms, so a test
 * can follow deliveries without changing what the canvas does.
 */
#pragma once

#include "canvas/ImageCanvas.h"
#include "sources/ICaptureCB.h"

#include <QImage>

#include <atomic>

// Stands between a source and its canvas and counts the frames the canvas is handed.
class CountingSink final : public ICaptureCB
{
public:
    explicit CountingSink(ImageCanvas* canvas)
        : canvas(canvas)
    {
    }
    void imageCaptured(const QImage& image) override
    {
        canvas->imageCaptured(image);
        // Counted only after the canvas call returns, so a reader that sees n knows n frames were
        // handled.
        frames.fetch_add(1);
    }
    void imageCaptured(void* data, int width, int height, bool flipVertical, bool hasAlpha) override
    {
        canvas->imageCaptured(data, width, height, flipVertical, hasAlpha);
        frames.fetch_add(1);
    }
    void startAutoRefresh() override { canvas->startAutoRefresh(); }
    void stopAutoRefresh() override { canvas->stopAutoRefresh(); }
    bool wantsFrame(bool repeat) override { return canvas->wantsFrame(repeat); }

    ImageCanvas* const canvas;
    std::atomic<int> frames { 0 };
};
