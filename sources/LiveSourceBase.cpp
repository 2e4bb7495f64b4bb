/*
 * Turns each camera operation into writes and reads of numbered properties. setParam and getParam
 * put the property number into one control, then move its value through the other, using the
 * ksPropSet and ksPropGet a subclass supplies. The second transfer acts on whatever address was
 * written last, so the pair must not be interleaved with another; nothing here locks, and callers
 * on several threads have to take turns.
 */
#include "sources/LiveSourceBase.h"

#include <cstdint>

namespace {

// Extension-unit controls of the indirect register protocol.
constexpr unsigned long addressControl = 19;
constexpr unsigned long valueControl = 20;
// Both payloads are 64-bit little-endian, the in-memory form of quint64 on our targets.
constexpr unsigned long payloadLength = 8;

constexpr unsigned long propAutoFocus = 0x010000A5;
constexpr unsigned long propBrightnessDown = 0x01000040;
constexpr unsigned long propBrightnessUp = 0x0100003F;
constexpr unsigned long propBrightness = 0x7000001D;
constexpr unsigned long propBrightnessMax = 0x70000023;
constexpr unsigned long propBrightnessMin = 0x70000022;
constexpr unsigned long propZoomIn = 0x010000A1;
constexpr unsigned long propZoomOut = 0x010000A2;
constexpr unsigned long propZoomPosition = 0x7000001A;
constexpr unsigned long propDigitalZoom = 0x7000001C;
constexpr unsigned long propDigitalZoomFactor = 0x7000001E;
constexpr unsigned long propOpticalZoom = 0x70000024;

int low32(unsigned long value)
{
    // The upper half is dropped and bit 31 becomes the sign: 0xFFFFFFFF gives -1 even where
    // unsigned long has 64 bits.
    return static_cast<int>(static_cast<std::uint32_t>(value));
}

} // namespace

LiveSourceBase::LiveSourceBase(QObject* parent)
    : QObject(parent)
{
}

void LiveSourceBase::setParam(unsigned long property, unsigned long value)
{
    // Copied into 64-bit variables because payloadLength is 8 bytes, while unsigned long has only
    // 4 on some platforms.
    std::uint64_t address = property;
    std::uint64_t payload = value;
    ksPropSet(addressControl, &address, payloadLength);
    ksPropSet(valueControl, &payload, payloadLength);
}

unsigned long LiveSourceBase::getParam(unsigned long property)
{
    std::uint64_t address = property;
    ksPropSet(addressControl, &address, payloadLength);
    // ksPropGet reports no failure, so a read that leaves the buffer untouched gives 0.
    std::uint64_t value = 0;
    ksPropGet(valueControl, &value, payloadLength);
    return static_cast<unsigned long>(value);
}

void LiveSourceBase::autoFocus()
{
    if (!running())
        return;
    // Set and then cleared, like a button pressed and released; the zoom operations split this
    // pair between start and stop.
    setParam(propAutoFocus, 1);
    setParam(propAutoFocus, 0);
}

void LiveSourceBase::brightnessDown()
{
    if (!running())
        return;
    setParam(propBrightnessDown, 1);
    setParam(propBrightnessDown, 0);
}

void LiveSourceBase::brightnessUp()
{
    if (!running())
        return;
    setParam(propBrightnessUp, 1);
    setParam(propBrightnessUp, 0);
}

int LiveSourceBase::brightness()
{
    if (!running())
        return 0;
    return low32(getParam(propBrightness));
}

int LiveSourceBase::brightnessMax()
{
    if (!running())
        return 0;
    const int value = low32(getParam(propBrightnessMax));
    // A zero, which a failed read also gives, is replaced by a usable limit; only a stopped camera
    // reports 0.
    return value == 0 ? 15 : value;
}

int LiveSourceBase::brightnessMin()
{
    if (!running())
        return 0;
    const int value = low32(getParam(propBrightnessMin));
    return value == 0 ? 1 : value;
}

void LiveSourceBase::zoomInStart()
{
    if (running())
        setParam(propZoomIn, 1);
}

void LiveSourceBase::zoomInStop()
{
    if (running())
        setParam(propZoomIn, 0);
}

void LiveSourceBase::zoomOutStart()
{
    if (running())
        setParam(propZoomOut, 1);
}

void LiveSourceBase::zoomOutStop()
{
    if (running())
        setParam(propZoomOut, 0);
}

void LiveSourceBase::zoomReset()
{
    if (!running())
        return;
    setParam(propZoomPosition, 0);
    // In thousandths, as digitalZoomPercent() reads it: 1000 is a factor of 1.0.
    setParam(propDigitalZoom, 1000);
}

double LiveSourceBase::opticalZoomPercent()
{
    if (!running())
        return 0.0;
    return static_cast<double>(getParam(propOpticalZoom)) / 100.0;
}

double LiveSourceBase::digitalZoomPercent()
{
    if (!running())
        return 0.0;
    // Both factors are in thousandths and multiply: 2000 and 1500 give 2.0 * 1.5 = 3.0.
    const double first = static_cast<double>(getParam(propDigitalZoom)) / 1000.0;
    const double second = static_cast<double>(getParam(propDigitalZoomFactor)) / 1000.0;
    return first * second;
}
