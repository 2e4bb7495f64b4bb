#pragma once

#include <QImage>
#include <QRect>

#include <vector>

// Which square tiles of an annotation layer hold any painted (non-transparent) pixel, so that
// compositing can skip the rest without reading it. The map is rebuilt when the layer given is
// another image or has been written since: QImage's cache key changes on every write access,
// including each QPainter begun on it. Not thread-safe; the canvas uses it under its mutex.
class LayerTiles
{
public:
    static constexpr int side = 32;

    // Brings the map up to date with the layer (premultiplied ARGB32).
    void update(const QImage& layer);
    // Whether the tile at tile column tx, tile row ty may hold paint.
    bool painted(int tx, int ty) const { return occupied[size_t(ty) * columns + size_t(tx)]; }

private:
    qint64 key = 0;
    QSize size;
    int columns = 0;
    std::vector<bool> occupied;
};
