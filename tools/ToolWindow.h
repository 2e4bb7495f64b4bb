#pragma once

#include "widgets/FramelessWindow.h"

#include <QImage>
#include <QString>

class ImageButton;
class QEvent;
class QResizeEvent;

// The popup beside one tool button of the main window: a frameless tool window of its background's
// size with a title and a close button. It follows its button whenever the main window moves or
// resizes; closing only hides it, its owner deletes it. Where the compositor places windows
// (Wayland) it cannot be put beside the button as a window of its own, so it floats over the main
// window as a child widget instead, kept inside the main window's area.
class ToolWindow : public FramelessWindow
{
    Q_OBJECT

public:
    ToolWindow(QImage background, ImageButton* toolButton, QWidget* parent, QString title);

    // 3 pixels right of the tool button, pushed back inside the work area of the button's screen
    // (inside the main window when floating over it).
    void alignToToolButton();

    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

    ImageButton* toolButton;
    ImageButton* closeButton;
};
