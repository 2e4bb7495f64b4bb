/*
 * Scans the layer row by row and rebuilds the run list from nothing whenever the cached key or
 * size no longer matches.
 */
#include "canvas/LayerTiles.h"

#include <algorithm>
#include <cstring>

void LayerTiles::update(const QImage& layer)
{
    if (layer.cacheKey() == key && layer.size() == size && !rowStart.empty())
        return;
    key = layer.cacheKey();
    size = layer.size();
    rowStart.assign(1, 0);
    runs.clear();
    const int width = size.width();
    for (int y = 0; y < size.height(); ++y) {
        const uchar* line = layer.constScanLine(y);
        for (int from = 0; from < width; from += side) {
            const int count = std::min(side, width - from);
            // Eight bytes at a time; a tile is whole pixels, so any odd pixel is the last.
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
            if (any == 0)
                continue;
            // The size check keeps a tile from extending the previous row's last run. After a run
            // ending at 16, a tile at 64 still joins (16 + 48 >= 64), one at 80 starts a new run.
            if (runs.size() > size_t(rowStart.back()) && runs.back().to + joined >= from)
                runs.back().to = from + count;
            else
                runs.push_back({ from, from + count });
        }
        // Ends this row and starts the next; a blank row repeats the previous value.
        rowStart.push_back(int(runs.size()));
    }
}
