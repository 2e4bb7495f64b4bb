#pragma once

#include "tools/ToolWindow.h"

#include <QPointer>

class ImageCanvas;
class ToolHost;

// The drawing board's background popup: opening it turns the board white, a colour button fills
// the board with that colour.
class FillBackgroundToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    FillBackgroundToolWindow(ImageButton* toolButton, ToolHost* host, QString title, QString fillColorText);

public slots:
    void modeChanged();
    void colorChanged();

private:
    bool showFillColor;
    ImageButton* colorButtons[4] = {};
    QPointer<ImageCanvas> canvas;
    ToolHost* host;
};
