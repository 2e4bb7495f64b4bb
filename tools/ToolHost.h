#pragma once

#include <QMetaObject>

#include <functional>

class ImageCanvas;
class LiveSource;
class OSDProcessor;
class QObject;
class QWidget;

// What a tool window needs of the window that opens it. GUI thread only. The host outlives its
// tool windows; the pointers it gives are its own and may be null (no canvas, no display).
class ToolHost
{
public:
    virtual ~ToolHost() = default;

    // The canvas of the current mode: the one a tool's choice applies to.
    virtual ImageCanvas* currentCanvas() const = 0;
    // A canvas's on-screen display; null for a canvas that is not the host's.
    virtual OSDProcessor* osdFor(ImageCanvas* canvas) const = 0;
    virtual LiveSource* liveSource() const = 0;
    // The window a tool window sits beside and follows.
    virtual QWidget* hostWidget() = 0;
    // Calls onChange, in context's thread, after each change of the current mode, until
    // context is destroyed.
    virtual QMetaObject::Connection whenModeChanges(QObject* context, std::function<void()> onChange) = 0;
};
