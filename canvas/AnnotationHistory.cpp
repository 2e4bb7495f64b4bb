/*
 * Finds what an edit changed by comparing the layer before and after it, and stacks the old pixels
 * for undo. Undo and redo are one operation with the two stacks swapped: the step moves across,
 * now holding what it replaced. A valid fill colour marks a fill step, an invalid one a layer
 * step. Whatever adds or removes steps adjusts heldBytes with them, as the byte limit in push
 * relies on it.
 */
#include "canvas/AnnotationHistory.h"

#include <QTransform>

#include <cstring>
#include <utility>

namespace {

// Copies `area` of the layer out and `pixels` into its place, as one exchange.
QImage exchange(QImage& layer, const QRect& area, const QImage& pixels)
{
    // Has to come before the loop, which overwrites these pixels. The area must lie inside the
    // layer, as the rows are written without further checks.
    const QImage taken = layer.copy(area);
    const size_t rowBytes = size_t(area.width()) * 4;
    for (int y = 0; y < area.height(); ++y)
        std::memcpy(layer.scanLine(area.top() + y) + area.left() * 4, pixels.constScanLine(y), rowBytes);
    return taken;
}

} // namespace

QRect AnnotationHistory::changedArea(const QImage& a, const QImage& b)
{
    // Pictures that cannot be compared as 32-bit words of the same layout count as changed all
    // over.
    if (a.size() != b.size() || a.format() != b.format() || a.depth() != 32)
        return a.isNull() && b.isNull() ? QRect() : a.rect() | b.rect();
    const int w = a.width();
    const int h = a.height();
    const size_t rowBytes = size_t(w) * 4;
    int top = 0;
    while (top < h && std::memcmp(a.constScanLine(top), b.constScanLine(top), rowBytes) == 0)
        ++top;
    if (top == h)
        return QRect();
    // Row `top` is known to differ, so the scan up from the last row can stop there.
    int bottom = h - 1;
    while (bottom > top && std::memcmp(a.constScanLine(bottom), b.constScanLine(bottom), rowBytes) == 0)
        --bottom;
    // Columns: each row only needs looking at outside the span found so far.
    int left = w;
    // An empty span, so the first row is searched whole. With w = 10 and differences at 3 and 6 it
    // becomes 3 to 6, and the next row is searched only at 0 to 2 and 9 down to 7.
    int right = -1;
    for (int y = top; y <= bottom; ++y) {
        const quint32* p = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const quint32* q = reinterpret_cast<const quint32*>(b.constScanLine(y));
        for (int x = 0; x < left; ++x) {
            if (p[x] != q[x]) {
                left = x;
                break;
            }
        }
        for (int x = w - 1; x > right && x >= left; --x) {
            if (p[x] != q[x]) {
                right = x;
                break;
            }
        }
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void AnnotationHistory::recordLayer(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return;
    // An edit that changed nothing returns before the redo steps are dropped.
    const QRect area = changedArea(before, after);
    if (area.isEmpty())
        return;
    for (const Step& step : redoSteps)
        heldBytes -= sizeOf(step);
    redoSteps.clear();
    push(undoSteps, { area, before.copy(area), QColor() });
}

void AnnotationHistory::recordFill(const QColor& before)
{
    for (const Step& step : redoSteps)
        heldBytes -= sizeOf(step);
    redoSteps.clear();
    // `before` has to be valid, or swap would take this for a layer step.
    push(undoSteps, { QRect(), QImage(), before });
}

AnnotationHistory::Change AnnotationHistory::undo(QImage& layer, const QColor& currentFill)
{
    return swap(undoSteps, redoSteps, layer, currentFill);
}

AnnotationHistory::Change AnnotationHistory::redo(QImage& layer, const QColor& currentFill)
{
    return swap(redoSteps, undoSteps, layer, currentFill);
}

AnnotationHistory::Change AnnotationHistory::swap(
    std::deque<Step>& from, std::deque<Step>& to, QImage& layer, const QColor& currentFill)
{
    if (from.empty())
        return {};
    Step step = std::move(from.back());
    from.pop_back();
    heldBytes -= sizeOf(step);
    Change change;
    change.done = true;
    if (step.fill.isValid()) {
        change.fill = step.fill;
        step.fill = currentFill;
    } else {
        // Checked first because exchange writes straight into the layer's memory.
        if (!layer.rect().contains(step.area) || layer.format() != step.pixels.format()) {
            // The layer was replaced under the history; its steps no longer apply.
            clear();
            return {};
        }
        step.pixels = exchange(layer, step.area, step.pixels);
        change.area = step.area;
    }
    push(to, std::move(step));
    return change;
}

void AnnotationHistory::push(std::deque<Step>& steps, Step step)
{
    heldBytes += sizeOf(step);
    steps.push_back(std::move(step));
    // The bytes of both stacks count, but only this one is trimmed. Steps of 4000 x 3000 take
    // 48000000 bytes each, so a sixth exceeds the budget and drops the oldest. A step too large by
    // itself is dropped as well.
    while (!steps.empty() && (int(steps.size()) > maximumSteps || heldBytes > byteBudget)) {
        heldBytes -= sizeOf(steps.front());
        steps.pop_front();
    }
}

void AnnotationHistory::clear()
{
    undoSteps.clear();
    redoSteps.clear();
    heldBytes = 0;
}

void AnnotationHistory::rotateQuarter(int height)
{
    const QTransform quarter = QTransform().rotate(90);
    for (std::deque<Step>* steps : { &undoSteps, &redoSteps }) {
        for (Step& step : *steps) {
            if (step.fill.isValid())
                continue;
            const QRect& r = step.area;
            // Pixel (x, y) moves to (height - 1 - y, x). With a height of 100, a 30 x 5 area at
            // (10, 20) becomes a 5 x 30 one at (75, 10).
            step.area = QRect(height - 1 - r.bottom(), r.left(), r.height(), r.width());
            step.pixels = step.pixels.transformed(quarter, Qt::FastTransformation);
        }
    }
}
