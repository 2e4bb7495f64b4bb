#pragma once

#include <QImage>
#include <QRect>

#include <algorithm>
#include <vector>

// Which stretches of each row of an annotation layer hold any painted (non-transparent) pixel, so
// that compositing can skip the rest without reading it. A row is judged in tiles of `side`
// pixels, one cache line of the layer; a painted tile joins the run before it when that run ends
// at most `joined` pixels to its left. The map is rebuilt when the layer given is another image or
// has been written since: QImage's cache key changes on every write access, including each
// QPainter begun on it. Not thread-safe; the canvas uses it under its mutex.
class LayerTiles
{
public:
    static constexpr int side = 16;
    // Reading a short gap costs less than starting a run after it.
    static constexpr int joined = 3 * side;

    // Brings the map up to date with the layer (premultiplied ARGB32).
    void update(const QImage& layer);
    // Calls function(from, to) for each run of painted tiles of layer row y, cut to [from, to),
    // left to right.
    template<typename Function> void forEachRun(int y, int from, int to, Function function) const
    {
        for (int i = rowStart[size_t(y)]; i < rowStart[size_t(y) + 1]; ++i) {
            const Run run = runs[size_t(i)];
            if (run.to <= from)
                continue;
            if (run.from >= to)
                return;
            function(std::max(run.from, from), std::min(run.to, to));
        }
    }

private:
    struct Run
    {
        int from;
        int to;
    };
    qint64 key = 0;
    QSize size;
    // The runs of row y are runs[rowStart[y]] up to runs[rowStart[y + 1]].
    std::vector<int> rowStart;
    std::vector<Run> runs;
};
