#pragma once

#include <QImage>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

// A top-level window of another program on the X server, found by its title and driven from
// outside as a window manager would: its size, its pixels, and the request to close it.
class ProgramWindow
{
public:
    ProgramWindow();
    ~ProgramWindow();
    ProgramWindow(const ProgramWindow&) = delete;
    ProgramWindow& operator=(const ProgramWindow&) = delete;

    bool connected() const { return display != nullptr; }
    // Looks for a viewable top-level window with this title, larger than the 1 x 1 client
    // leader that Qt gives the same name; true once found.
    bool find(const QString& title);
    QSize size() const;
    // The top-left corner on the screen.
    QPoint position() const;
    unsigned long id() const { return window; }
    QRgb pixel(int x, int y) const;
    QImage grab() const;
    // Sends WM_DELETE_WINDOW, as the close button of a title bar does.
    void requestClose() const;

private:
    void* display = nullptr;
    unsigned long window = 0;
};
