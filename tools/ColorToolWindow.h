#pragma once

#include "tools/ToolWindow.h"

#include <QPointer>

class ImageCanvas;
class ToolHost;

// The popup of the seven drawing tools: stroke width, stroke colour and fill colour rows, written
// straight into the current canvas. An empty row label leaves that row out.
class ColorToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    ColorToolWindow(ImageButton* toolButton, ToolHost* host, QString title, QString widthText,
        QString lineColorText, QString fillColorText);

public slots:
    void modeChanged();
    void lineWidthChanged();
    void colorChanged();
    void fillColorChanged();

private:
    // The canvas to write to, read anew so that a click never lands on a canvas a mode switch left.
    ImageCanvas* currentCanvas();

    bool showLineColor;
    bool showFillColor;
    ImageButton* widthButtons[4] = {};
    ImageButton* lineColorButtons[4] = {};
    ImageButton* fillColorButtons[5] = {};
    QPointer<ImageCanvas> canvas;
    ToolHost* host;
};
