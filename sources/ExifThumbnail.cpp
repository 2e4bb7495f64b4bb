/*
 * Finds the JPEG thumbnail embedded in a photo's Exif block and copies out its bytes without
 * decoding a picture. read() loads only the head of the file, find() walks the JPEG segments up to
 * the Exif one, and findInTiff() follows the TIFF directories inside it. Offsets there count from
 * the TIFF header, so find() shifts the result to a position in the whole buffer. A search that
 * fails gives a range of length 0, and read() then returns no bytes.
 */
#include "sources/ExifThumbnail.h"

#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

// A TIFF structure in either byte order, read only within its bounds.
class Tiff
{
public:
    Tiff(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    {
    }

    bool readHeader()
    {
        if (size < 8)
            return false;
        if (std::memcmp(data, "II", 2) == 0)
            bigEndian = false;
        else if (std::memcmp(data, "MM", 2) != 0)
            return false;
        return u16(2) == 42;
    }
    // Subtracting from size, instead of adding to offset, keeps a huge offset from wrapping round
    // and passing.
    bool fits(size_t offset, size_t length) const { return offset <= size && length <= size - offset; }
    // Reads unchecked, so the bounds must be proved beforehand, by fits() or by the size test in
    // readHeader().
    uint16_t u16(size_t at) const
    {
        return bigEndian ? uint16_t(data[at] << 8 | data[at + 1]) : uint16_t(data[at + 1] << 8 | data[at]);
    }
    uint32_t u32(size_t at) const
    {
        return bigEndian ? uint32_t(u16(at)) << 16 | u16(at + 2) : uint32_t(u16(at + 2)) << 16 | u16(at);
    }

    const uint8_t* const data;
    const size_t size;
    bool bigEndian = true;
};

constexpr uint16_t jpegInterchangeFormat = 0x0201;
constexpr uint16_t jpegInterchangeFormatLength = 0x0202;
constexpr uint16_t typeShort = 3;
constexpr uint16_t typeLong = 4;

ExifThumbnail::Range findInTiff(const uint8_t* data, size_t size)
{
    Tiff tiff(data, size);
    if (!tiff.readHeader())
        return {};
    // The first directory only leads to the second, which describes the thumbnail.
    const size_t first = tiff.u32(4);
    // The extra 4 bytes are the link to the next directory, right after the 12-byte entries: with
    // 2 entries it sits at first + 26.
    if (!tiff.fits(first, 2) || !tiff.fits(first + 2, size_t(tiff.u16(first)) * 12 + 4))
        return {};
    const size_t second = tiff.u32(first + 2 + size_t(tiff.u16(first)) * 12);
    if (second == 0 || !tiff.fits(second, 2) || !tiff.fits(second + 2, size_t(tiff.u16(second)) * 12))
        return {};
    size_t offset = 0;
    size_t length = 0;
    for (size_t i = 0, count = tiff.u16(second); i < count; ++i) {
        const size_t entry = second + 2 + i * 12;
        const uint16_t tag = tiff.u16(entry);
        const uint16_t type = tiff.u16(entry + 2);
        if ((tag != jpegInterchangeFormat && tag != jpegInterchangeFormatLength) || tiff.u32(entry + 4) != 1
            || (type != typeShort && type != typeLong))
            continue;
        // The value sits in the entry itself; a short fills only the first two of its four bytes,
        // so reading all four would be wrong in a big-endian file.
        const size_t value = type == typeShort ? tiff.u16(entry + 8) : tiff.u32(entry + 8);
        (tag == jpegInterchangeFormat ? offset : length) = value;
    }
    // A JPEG picture is at least its start and end markers.
    if (offset == 0 || length < 4 || !tiff.fits(offset, length) || data[offset] != 0xff
        || data[offset + 1] != 0xd8)
        return {};
    return { offset, length };
}

} // namespace

ExifThumbnail::Range ExifThumbnail::find(const uint8_t* data, size_t size)
{
    if (!data || size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return {};
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xff)
            return {};
        const uint8_t marker = data[at + 1];
        if (marker == 0xff) { // fill byte
            ++at;
            continue;
        }
        // The picture's data begins: no Exif block lies beyond.
        if (marker == 0xda || marker == 0xd9)
            return {};
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        if (length < 2)
            return {};
        // The loop condition guarantees body <= size, so size - body cannot wrap.
        const size_t body = at + 4;
        // A block cut off by the end of the bytes at hand is searched as far as it goes.
        const size_t bodySize = std::min(length - 2, size - body);
        if (marker == 0xe1 && bodySize >= 6 && std::memcmp(data + body, "Exif\0\0", 6) == 0) {
            const Range inTiff = findInTiff(data + body + 6, bodySize - 6);
            if (inTiff.length == 0)
                return {};
            return { body + 6 + inTiff.offset, inTiff.length };
        }
        // The length counts its own two bytes: a segment at 2 with length 16 has its body at 6 and
        // the next marker at 20.
        at = body + length - 2;
    }
    return {};
}

QByteArray ExifThumbnail::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray head = file.read(searchedBytes);
    const Range range = find(reinterpret_cast<const uint8_t*>(head.constData()), size_t(head.size()));
    return head.mid(int(range.offset), int(range.length));
}
