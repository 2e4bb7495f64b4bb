// A camera frame from the stream callback on: the input goes out as the simulated camera's next
// MJPEG frame and passes the live source's checks, the decoder and the canvas.
#include "canvas/ImageCanvas.h"
#include "sources/LiveSource.h"
#include "tests/support/LiveSourceTestHook.h"

#include "FakeCamera.h"

#include <QApplication>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

const QSize streamSize(320, 240);

void quiet(QtMsgType, const QMessageLogContext&, const QString&) { }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_camera";
    static char* argv[] = { name, nullptr };
    static QApplication app(argc, argv);
    static ImageCanvas canvas;
    static TestClock clock;
    static std::unique_ptr<LiveSource> source = [] {
        qInstallMessageHandler(quiet);
        FakeCamera::reset();
        FakeCamera::setSizes({ streamSize });
        FakeCamera::setFrameRate(2000);
        FakeCamera::plug();
        auto live = std::make_unique<LiveSource>(&canvas, streamSize, streamSize);
        LiveSourceTestHook::takeOver(*live);
        LiveSourceTestHook::settle(*live, clock);
        if (!live->running()) {
            std::fprintf(stderr, "fuzz_camera: the simulated camera does not stream\n");
            std::abort();
        }
        return live;
    }();

    // Two deliveries later the queued frame has certainly been handled.
    const int before = FakeCamera::framesDelivered();
    FakeCamera::queueFrames({ QByteArray(reinterpret_cast<const char*>(data), int(size)) });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (FakeCamera::framesDelivered() < before + 2) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "fuzz_camera: the frame was never delivered\n");
            std::abort();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    QCoreApplication::processEvents();
    return 0;
}
