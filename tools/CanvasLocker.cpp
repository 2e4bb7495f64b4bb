/*
 * Ties the canvas's mutex to the lifetime of an object: the constructor blocks until it has the
 * lock, the destructor gives it up.
 */
#include "tools/CanvasLocker.h"

#include "canvas/ImageCanvas.h"

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

CanvasLocker::CanvasLocker(ImageCanvas* canvas)
    : canvas(canvas)
{
    canvas->mutex.lock();
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(&canvas->mutex);
#endif
}

CanvasLocker::~CanvasLocker()
{
#if defined(__SANITIZE_THREAD__)
    // Announced before the unlock, because another thread may take the mutex the moment it is
    // free.
    __tsan_release(&canvas->mutex);
#endif
    canvas->mutex.unlock();
}
