#pragma once

#include <QtGlobal>

// Milliseconds since start() on the current Clock; invalid until started. Not synchronised: its
// owner's thread or lock covers it.
class Stopwatch
{
public:
    // Starts again when running.
    void start();
    void invalidate();
    bool isValid() const { return valid; }
    qint64 elapsed() const;

private:
    qint64 startMs = 0;
    bool valid = false;
};
