#pragma once

#include <QEvent>
#include <QObject>

// Counts the paint events of the objects it is installed on.
struct PaintCount : QObject
{
    bool eventFilter(QObject*, QEvent* event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
    int paints = 0;
};
