#pragma once

#include <cstdint>
#include <vector>

// Uncompressed camera frames (YUYV, NV12; BT.601, video range) to 24-bit RGB, bytes in R, G, B
// order with rows packed. One converter per stream thread: it keeps a scratch band between frames.
class YuvConverter
{
public:
    // Sizes are even; the caller has checked that the input holds the whole frame.
    void yuyvToRgb(const uint8_t* yuyv, int width, int height, uint8_t* rgb);
    static void nv12ToRgb(const uint8_t* nv12, int width, int height, uint8_t* rgb);

private:
    std::vector<uint8_t> argbBand; // a few rows of a YUYV frame on their way to RGB
};
