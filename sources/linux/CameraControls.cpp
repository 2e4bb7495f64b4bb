/*
 * Reads and sets the standard controls of an open UVC camera, and those of its vendor unit,
 * through libusb control transfers. attach() takes the interface numbers, unit ids and control
 * bitmaps from the descriptors; readRanges() must follow it, since attach() clears the ranges, and
 * asks the camera about each control its bitmap lists. Every request ends in transfer(), which
 * refuses to send without a handle or once the shared gone flag is set.
 */
#include "sources/linux/CameraControls.h"

#include <libusb.h>

namespace {

constexpr uint8_t requestTypeSet = 0x21; // class request to an interface, host to device
// The set type with the direction bit added: 0x21 | 0x80 = 0xA1, device to host.
constexpr uint8_t requestTypeGet = 0xA1;

// Where each standard control sits: its unit, selector, payload size and bit in the unit's
// bmControls (the bits do not follow the selectors: focus auto is bit 17 of the terminal).
struct Slot
{
    bool terminal;
    uint8_t selector;
    uint16_t size;
    int bit;
    bool isSigned;
};

// The rows must stand in the order of CameraControls::Standard, because slotOf() indexes by its
// value. The assertion below checks only their number, so two swapped rows would still compile.
constexpr Slot slots[] = {
    { true, 0x02, 1, 1, false }, // auto-exposure mode
    { true, 0x04, 4, 3, false }, // exposure time, absolute
    { true, 0x06, 2, 5, false }, // focus, absolute
    { true, 0x0B, 2, 9, false }, // zoom, absolute
    { true, 0x08, 1, 17, false }, // focus, auto
    { false, 0x02, 2, 0, true }, // brightness
    { false, 0x05, 1, 10, false }, // power line frequency
    { false, 0x0A, 2, 6, false }, // white balance temperature
    { false, 0x0B, 1, 12, false }, // white balance temperature, auto
};
static_assert(sizeof(slots) / sizeof(slots[0]) == size_t(CameraControls::Standard::Count));

const Slot& slotOf(CameraControls::Standard control)
{
    return slots[size_t(control)];
}

} // namespace

// The flag is kept by reference and must outlive this object.
CameraControls::CameraControls(std::atomic<bool>& gone)
    : gone(gone)
{
}

void CameraControls::attach(uvc_device_handle_t* openHandle, int unit)
{
    handle = openHandle;
    vendorUnit = unit;
    controlInterface = 0;
    streamInterface = -1;
    ranges = {};
    libusb_config_descriptor* config = nullptr;
    libusb_device_handle* usb = uvc_get_libusb_handle(handle);
    if (usb && libusb_get_active_config_descriptor(libusb_get_device(usb), &config) == LIBUSB_SUCCESS) {
        bool controlFound = false;
        for (int i = 0; i < config->bNumInterfaces; ++i) {
            if (config->interface[i].num_altsetting < 1)
                continue;
            const libusb_interface_descriptor& setting = config->interface[i].altsetting[0];
            // Class 14 is USB video, with subclass 1 for control and 2 for streaming. The first of
            // each is kept; if none is found, control stays 0 and streaming -1.
            if (setting.bInterfaceClass != 14)
                continue;
            if (setting.bInterfaceSubClass == 1 && !controlFound) {
                controlInterface = setting.bInterfaceNumber;
                controlFound = true;
            } else if (setting.bInterfaceSubClass == 2 && streamInterface < 0) {
                streamInterface = setting.bInterfaceNumber;
            }
        }
        libusb_free_config_descriptor(config);
    }
    const uvc_input_terminal_t* terminal = uvc_get_camera_terminal(handle);
    terminalId = terminal ? terminal->bTerminalID : 0;
    terminalControls = terminal ? terminal->bmControls : 0;
    // This is the head of a list, and only that first unit is used. Without one the bitmap is 0,
    // so readRanges() asks for none of its controls.
    const uvc_processing_unit_t* processing = uvc_get_processing_units(handle);
    processingId = processing ? processing->bUnitID : 0;
    processingControls = processing ? processing->bmControls : 0;
}

void CameraControls::detach()
{
    // The handle is only forgotten, not closed; closing it is left to its owner.
    handle = nullptr;
    vendorUnit = -1;
    ranges = {};
}

int CameraControls::transfer(
    bool set, uint8_t request, uint8_t unit, uint8_t selector, void* data, uint16_t length)
{
    if (!handle || gone.load())
        return LIBUSB_ERROR_NO_DEVICE;
    libusb_device_handle* usb = uvc_get_libusb_handle(handle);
    // The selector goes in the high byte of wValue; wIndex holds the unit above the interface, so
    // unit 3 on interface 1 gives 0x0301.
    const int res = libusb_control_transfer(usb, set ? requestTypeSet : requestTypeGet, request,
        uint16_t(selector << 8), uint16_t(unit << 8 | controlInterface), static_cast<unsigned char*>(data),
        length, timeoutMs);
    // Once set, the flag makes later transfers return at once, and nothing here clears it.
    if (res == LIBUSB_ERROR_NO_DEVICE)
        gone = true;
    return res;
}

int CameraControls::vendorTransfer(bool set, uint8_t selector, void* data, uint16_t length)
{
    // Checked before the cast, which would turn -1 into unit 255.
    if (vendorUnit < 0)
        return LIBUSB_ERROR_NOT_FOUND;
    return transfer(set, set ? UVC_SET_CUR : UVC_GET_CUR, uint8_t(vendorUnit), selector, data, length);
}

bool CameraControls::read(Standard control, uint8_t request, int& value)
{
    const Slot& slot = slotOf(control);
    uint8_t bytes[4] = {};
    const int res = transfer(
        false, request, slot.terminal ? terminalId : processingId, slot.selector, bytes, slot.size);
    // An error code or a short answer fails alike and leaves value unchanged.
    if (res != slot.size)
        return false;
    uint32_t raw = 0;
    for (int i = 0; i < slot.size; ++i)
        raw |= uint32_t(bytes[i]) << (8 * i);
    // Two-byte signed values need their sign extended: 0xFFF6 is -10, not 65526.
    if (slot.isSigned && slot.size == 2)
        value = int16_t(raw);
    else
        value = int(int32_t(raw));
    return true;
}

void CameraControls::readRanges()
{
    for (size_t i = 0; i < ranges.size(); ++i) {
        const auto control = Standard(i);
        const Slot& slot = slotOf(control);
        const uint64_t listed = slot.terminal ? terminalControls : processingControls;
        Range range;
        if (handle && (listed >> slot.bit & 1)) {
            // The exposure mode has no minimum or maximum to ask for: its resolution request
            // returns a bitmap of the supported modes, kept in step. That is why the correction of
            // step below leaves it out.
            if (control == Standard::AutoExposureMode)
                range.offered = read(control, UVC_GET_RES, range.step);
            else
                range.offered = read(control, UVC_GET_MIN, range.min) && read(control, UVC_GET_MAX, range.max)
                    && read(control, UVC_GET_RES, range.step) && range.min <= range.max;
            if (range.step <= 0 && control != Standard::AutoExposureMode)
                range.step = 1;
        }
        ranges[i] = range;
    }
}

bool CameraControls::get(Standard control, int& value)
{
    return offers(control) && read(control, UVC_GET_CUR, value);
}

bool CameraControls::set(Standard control, int value)
{
    if (!offers(control))
        return false;
    const Slot& slot = slotOf(control);
    // The value goes out as given, low byte first, so the caller must keep it in range: -10 in two
    // bytes is F6 FF.
    uint8_t bytes[4] = {};
    for (int i = 0; i < slot.size; ++i)
        bytes[i] = uint8_t(uint32_t(value) >> (8 * i));
    return transfer(
               true, UVC_SET_CUR, slot.terminal ? terminalId : processingId, slot.selector, bytes, slot.size)
        == slot.size;
}
