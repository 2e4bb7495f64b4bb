#pragma once

#include <libuvc/libuvc.h>

#include <array>
#include <atomic>
#include <cstdint>

// The open camera's control channel: the image chip's extension unit and the standard camera
// terminal and processing unit controls, each request with a timeout of its own (libuvc's control
// calls wait for ever). attach() and detach() run while no control job can run; everything else
// runs on the control worker's thread.
class CameraControls
{
public:
    enum class Standard {
        AutoExposureMode,
        ExposureTime,
        Focus,
        Zoom,
        FocusAuto,
        Brightness,
        PowerLineFrequency,
        WhiteBalanceTemperature,
        WhiteBalanceTemperatureAuto,
        Count
    };
    struct Range
    {
        bool offered = false; // listed by the camera and its range could be read
        int min = 0;
        int max = 0;
        int step = 1; // for the exposure mode, the bitmap of the modes offered
    };
    static constexpr unsigned timeoutMs = 1000;

    // Set when a request finds the camera gone, so that no further request waits on it.
    explicit CameraControls(std::atomic<bool>& gone);

    // Learns the units and interfaces of a just opened camera; vendorUnit -1: it has none.
    void attach(uvc_device_handle_t* handle, int vendorUnit);
    void detach();
    bool hasVendorUnit() const { return vendorUnit >= 0; }
    // The first video streaming interface, the one whose formats libuvc reports; -1 when unknown.
    int streamingInterface() const { return streamInterface; }

    // One request to the extension unit; bytes moved, or a negative libusb error.
    int vendorTransfer(bool set, uint8_t selector, void* data, uint16_t length);

    // Reads the ranges of every standard control the camera lists; nothing else is ever asked.
    void readRanges();
    bool offers(Standard control) const { return ranges[size_t(control)].offered; }
    Range range(Standard control) const { return ranges[size_t(control)]; }
    bool get(Standard control, int& value);
    bool set(Standard control, int value);

private:
    int transfer(bool set, uint8_t request, uint8_t unit, uint8_t selector, void* data, uint16_t length);
    bool read(Standard control, uint8_t request, int& value);

    std::atomic<bool>& gone;
    uvc_device_handle_t* handle = nullptr;
    int vendorUnit = -1;
    int controlInterface = 0;
    int streamInterface = -1;
    uint8_t terminalId = 0;
    uint8_t processingId = 0;
    uint64_t terminalControls = 0;
    uint64_t processingControls = 0;
    std::array<Range, size_t(Standard::Count)> ranges {};
};
