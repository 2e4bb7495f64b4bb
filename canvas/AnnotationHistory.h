#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <deque>

// Undo and redo of one annotation layer (Format_ARGB32_Premultiplied) and of a board's fill
// colour. A layer step keeps only the rectangle the edit changed, and only one copy of it: the
// pixels the layer does not hold at the moment, swapped in and out on undo and redo. At most
// `maximumSteps` steps within `byteBudget` bytes of pixels are kept, the oldest dropped first.
// Keeps no lock: the canvas calls it under its own mutex.
class AnnotationHistory
{
public:
    static constexpr int maximumSteps = 100;
    static constexpr qint64 byteBudget = qint64(256) << 20;

    // An edit that turned `before` into `after` (same size); nothing is kept when they are equal.
    // Any step that could have been redone is gone.
    void recordLayer(const QImage& before, const QImage& after);
    // A fill that replaced a board of colour `before`.
    void recordFill(const QColor& before);

    // What an undo or redo did: the layer area it changed, or the fill colour it brings back.
    struct Change
    {
        bool done = false;
        QRect area;
        QColor fill; // valid for a fill step
    };
    // On a fill step, `currentFill` is the colour the board has now; it becomes the redo's.
    Change undo(QImage& layer, const QColor& currentFill);
    Change redo(QImage& layer, const QColor& currentFill);

    void clear();
    // Follows the layer turned a quarter clockwise; `height` is the layer's height before the turn.
    void rotateQuarter(int height);

    int undoCount() const { return int(undoSteps.size()); }
    int redoCount() const { return int(redoSteps.size()); }
    // Pixel bytes held by every step.
    qint64 bytes() const { return heldBytes; }

    // The smallest rectangle holding every pixel in which the two images differ.
    static QRect changedArea(const QImage& a, const QImage& b);

private:
    struct Step
    {
        QRect area;
        QImage pixels;
        QColor fill;
    };

    Change swap(std::deque<Step>& from, std::deque<Step>& to, QImage& layer, const QColor& currentFill);
    void push(std::deque<Step>& steps, Step step);
    static qint64 sizeOf(const Step& step) { return step.pixels.sizeInBytes(); }

    std::deque<Step> undoSteps;
    std::deque<Step> redoSteps;
    qint64 heldBytes = 0;
};
