// Uncompressed camera frames to the RGB the canvas takes, on the stream thread at up to 30 frames
// a second. References in the same run: the same YUYV conversion in two whole-frame passes, and
// decoding the same picture as an MJPEG frame (what the document camera's frames cost). Pinned:
//   taskset -c 2 build/bench/bench_yuv --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include "sources/linux/YuvConverter.h"

#include <benchmark/benchmark.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from_argb.h>
#include <turbojpeg.h>

#include <cstdint>
#include <vector>

namespace {

// A picture with detail everywhere, as YUYV: luma ramps, chroma stripes.
std::vector<uint8_t> yuyvPicture(int width, int height)
{
    // Two bytes a pixel. The loop below writes pixels in pairs, so the width has to be even.
    std::vector<uint8_t> frame(size_t(width) * size_t(height) * 2);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; x += 2) {
            // For a width of 1280, x = 2 in row 1 starts at byte (1280 + 2) * 2 = 2564.
            uint8_t* p = &frame[(size_t(y) * width + x) * 2];
            // The four bytes are the first luma, U, the second luma and V, the chroma being shared
            // by both pixels. Luma stays within 16 to 235 and chroma within 64 to 191.
            p[0] = uint8_t(16 + (x + y) % 220);
            p[1] = uint8_t(64 + (x / 16) % 128);
            p[2] = uint8_t(16 + (x + y + 1) % 220);
            p[3] = uint8_t(64 + (y / 16) % 128);
        }
    }
    return frame;
}

void yuyvBanded(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint8_t> frame = yuyvPicture(width, height);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // One converter serves every iteration, so its construction is not timed.
    YuvConverter converter;
    for (auto _ : state) {
        converter.yuyvToRgb(frame.data(), width, height, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}

void yuyvTwoPasses(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint8_t> frame = yuyvPicture(width, height);
    // The intermediate picture of the whole frame: at 1920 x 1080 it is 8294400 bytes, written by
    // the first pass and read back by the second.
    std::vector<uint8_t> argb(size_t(width) * height * 4);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (auto _ : state) {
        libyuv::YUY2ToARGB(frame.data(), width * 2, argb.data(), width * 4, width, height);
        // RAW is libyuv's name for R, G, B in memory order; its RGB24 has B first.
        libyuv::ARGBToRAW(argb.data(), width * 4, rgb.data(), width * 3, width, height);
        benchmark::DoNotOptimize(rgb.data());
    }
}

void nv12(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    // A full luma plane, then interleaved chroma at half the resolution both ways: 1280 x 720
    // takes 1382400 bytes.
    std::vector<uint8_t> frame(size_t(width) * height * 3 / 2);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(16 + i % 220);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    for (auto _ : state) {
        YuvConverter::nv12ToRgb(frame.data(), width, height, rgb.data());
        benchmark::DoNotOptimize(rgb.data());
    }
}

void mjpegDecode(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::vector<uint8_t> frame = yuyvPicture(width, height);
    std::vector<uint8_t> rgb(size_t(width) * height * 3);
    // The encoder is given RGB, so the YUYV picture is converted first, outside the timed loop.
    YuvConverter().yuyvToRgb(frame.data(), width, height, rgb.data());
    tjhandle encoder = tjInitCompress();
    // With a null pointer and a size of 0 TurboJPEG allocates the buffer itself, which is why
    // tjFree releases it.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    // 4:2:2 halves the chroma horizontally only, as YUYV does.
    tjCompress2(encoder, rgb.data(), width, width * 3, height, TJPF_RGB, &jpeg, &size, TJSAMP_422, 85, 0);
    tjDestroy(encoder);
    tjhandle decoder = tjInitDecompress();
    for (auto _ : state) {
        // The RGB buffer is reused as the target, since the encoder has finished with it.
        tjDecompress2(decoder, jpeg, size, rgb.data(), width, width * 3, height, TJPF_RGB, TJFLAG_FASTDCT);
        benchmark::DoNotOptimize(rgb.data());
    }
    tjDestroy(decoder);
    tjFree(jpeg);
}

} // namespace

BENCHMARK(yuyvBanded)->Args({ 1280, 720 })->Args({ 1920, 1080 })->Unit(benchmark::kMillisecond);
BENCHMARK(yuyvTwoPasses)->Args({ 1280, 720 })->Args({ 1920, 1080 })->Unit(benchmark::kMillisecond);
BENCHMARK(nv12)->Args({ 1280, 720 })->Args({ 1920, 1080 })->Unit(benchmark::kMillisecond);
BENCHMARK(mjpegDecode)->Args({ 1280, 720 })->Args({ 1920, 1080 })->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
