/*
 * Finds and drives another program's window through an Xlib connection of its own. find() stores
 * the id of the matching window, and the other calls act on that id. The connection can be null,
 * so connected() has to be asked before find(). While no window is found, size(), position() and
 * grab() return default values, but pixel() and requestClose() do not check and need a successful
 * find() first.
 */
#include "ProgramWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// The header holds the connection as void*, which keeps Xlib's macros out of the files that
// include it.
Display* x(void* display)
{
    return static_cast<Display*>(display);
}

// The name a window manager shows: Qt leaves WM_NAME empty for an untitled window and puts the
// application's name into _NET_WM_NAME.
QString windowName(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* value = nullptr;
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    // The length counts 32-bit units, so up to 4096 bytes are read. A missing property is a
    // Success too, with format 0, and ends as an empty name.
    if (XGetWindowProperty(
            display, window, name, 0, 1024, False, utf8, &type, &format, &count, &remaining, &value)
        != Success)
        return QString();
    const QString result
        = value && format == 8 ? QString::fromUtf8(reinterpret_cast<char*>(value), int(count)) : QString();
    if (value)
        XFree(value);
    return result;
}

} // namespace

ProgramWindow::ProgramWindow()
    : display(XOpenDisplay(nullptr))
{
}

ProgramWindow::~ProgramWindow()
{
    if (display)
        XCloseDisplay(x(display));
}

bool ProgramWindow::find(const QString& title)
{
    // Cleared first, so a failed search does not leave the previous window selected.
    window = 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x(display), DefaultRootWindow(x(display)), &root, &parent, &children, &count))
        return false;
    // Only direct children of the root are looked at, from the bottom of the stack up; the first
    // match wins.
    for (unsigned int i = 0; i < count && !window; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x(display), children[i], &attributes) || attributes.map_state != IsViewable
            || attributes.width <= 1)
            continue;
        if (windowName(x(display), children[i]) == title)
            window = children[i];
    }
    if (children)
        XFree(children);
    return window != 0;
}

QSize ProgramWindow::size() const
{
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(x(display), window, &attributes))
        return QSize();
    return QSize(attributes.width, attributes.height);
}

// Translates the window's own (0, 0) into root coordinates, which holds even when its parent is
// not the root.
QPoint ProgramWindow::position() const
{
    int left = 0;
    int top = 0;
    Window child = 0;
    if (!window
        || !XTranslateCoordinates(
            x(display), window, DefaultRootWindow(x(display)), 0, 0, &left, &top, &child))
        return QPoint();
    return QPoint(left, top);
}

// Returns 0 for an unreadable pixel; a real one has its alpha set, so even black comes back as
// 0xff000000. The point must lie inside the window.
QRgb ProgramWindow::pixel(int px, int py) const
{
    XImage* image = XGetImage(x(display), window, px, py, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const QRgb value = 0xff000000u | (XGetPixel(image, 0, 0) & 0xffffffu);
    XDestroyImage(image);
    return value;
}

QImage ProgramWindow::grab() const
{
    const QSize extent = size();
    if (extent.isEmpty())
        return QImage();
    XImage* image = XGetImage(
        x(display), window, 0, 0, unsigned(extent.width()), unsigned(extent.height()), AllPlanes, ZPixmap);
    if (!image)
        return QImage();
    QImage result(extent, QImage::Format_RGB32);
    for (int py = 0; py < extent.height(); ++py) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(py));
        for (int px = 0; px < extent.width(); ++px)
            line[px] = 0xff000000u | (XGetPixel(image, px, py) & 0xffffffu);
    }
    XDestroyImage(image);
    return result;
}

void ProgramWindow::requestClose() const
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x(display), "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x(display), "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x(display), window, False, NoEventMask, &event);
    // No reply is awaited, so without the flush the request could stay in Xlib's output buffer.
    XFlush(x(display));
}
