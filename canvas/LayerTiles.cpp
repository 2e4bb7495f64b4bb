/*
 * Marks which 32-pixel tiles of an annotation layer hold a non-zero pixel, scanning row by row and
 * storing the row-major map that painted() reads with the column count set here.
 */
#include "canvas/LayerTiles.h"

#include <algorithm>
#include <cstring>

void LayerTiles::update(const QImage& layer)
{
    if (layer.cacheKey() == key && layer.size() == size && !occupied.empty())
        return;
    key = layer.cacheKey();
    size = layer.size();
    // Rounded up so a partial tile at the edge gets its own column: a width of 70 gives 3, the
    // last 6 pixels wide.
    columns = (size.width() + side - 1) / side;
    const int rows = (size.height() + side - 1) / side;
    occupied.assign(size_t(columns) * size_t(rows), false);
    const int width = size.width();
    for (int y = 0; y < size.height(); ++y) {
        const uchar* line = layer.constScanLine(y);
        const size_t first = size_t(y / side) * columns;
        for (int tx = 0; tx < columns; ++tx) {
            // A tile found painted stays so; scanning it again would let a later blank row clear
            // the mark.
            if (occupied[first + size_t(tx)])
                continue;
            const int from = tx * side;
            const int count = std::min(side, width - from);
            // Eight bytes at a time; a tile row is whole pixels, so any odd pixel is the last.
            const uchar* p = line + size_t(from) * 4;
            quint64 any = 0;
            int i = 0;
            for (; i + 2 <= count; i += 2) {
                quint64 pair;
                std::memcpy(&pair, p + i * 4, 8);
                any |= pair;
            }
            if (i < count) {
                quint32 last;
                std::memcpy(&last, p + i * 4, 4);
                any |= last;
            }
            occupied[first + size_t(tx)] = any != 0;
        }
    }
}
