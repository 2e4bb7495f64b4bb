#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// The small JPEG picture a camera embeds in the Exif block (APP1) of its photographs, found by the
// offset and length its second directory (IFD1) gives. Nothing in the file is trusted: every offset
// and length is checked against the bytes at hand.
class ExifThumbnail
{
public:
    // Where the thumbnail lies in a JPEG file's first bytes.
    struct Range
    {
        size_t offset = 0;
        size_t length = 0; // 0: none
    };

    // How much of the file is searched; the Exif block comes first and is at most 64 KB.
    static constexpr qint64 searchedBytes = 65536;

    // The thumbnail within the size bytes at data, which begin a JPEG file; empty when there is
    // none that lies wholly inside them. Reads nothing outside [data, data + size).
    static Range find(const uint8_t* data, size_t size);
    // The embedded thumbnail's JPEG bytes from the file at path; empty when it has none.
    static QByteArray read(const QString& path);
};
