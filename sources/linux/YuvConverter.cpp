#include "sources/linux/YuvConverter.h"

#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>

#include <algorithm>

namespace {

// Small enough for a 1920-pixel band in ARGB to stay in the L2 cache between its two passes.
constexpr int bandRows = 16;

} // namespace

// libyuv has no YUYV to RGB-in-memory-order path, so each band goes through ARGB.
void YuvConverter::yuyvToRgb(const uint8_t* yuyv, int width, int height, uint8_t* rgb)
{
    argbBand.resize(size_t(width) * 4 * bandRows);
    for (int row = 0; row < height; row += bandRows) {
        const int rows = std::min(bandRows, height - row);
        libyuv::YUY2ToARGB(
            yuyv + size_t(row) * width * 2, width * 2, argbBand.data(), width * 4, width, rows);
        libyuv::ARGBToRAW(argbBand.data(), width * 4, rgb + size_t(row) * width * 3, width * 3, width, rows);
    }
}

void YuvConverter::nv12ToRgb(const uint8_t* nv12, int width, int height, uint8_t* rgb)
{
    const size_t pixels = size_t(width) * size_t(height);
    libyuv::NV12ToRAW(nv12, width, nv12 + pixels, width, rgb, width * 3, width, height);
}
