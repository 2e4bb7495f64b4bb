#pragma once

#include "tools/ToolWindow.h"

#include <QList>
#include <QPointer>
#include <QStringList>

class ImageCanvas;
class ToolHost;
class QComboBox;

// The popup of the text tool: font family, font size and four colours, each handed to the current
// canvas's text setters at once.
class TextToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    TextToolWindow(ImageButton* toolButton, ToolHost* host);

public slots:
    void modeChanged();
    void colorChanged();
    void fontFaceChanged();
    void fontSizeChanged();

private:
    ImageCanvas* currentCanvas();

    QComboBox* fontFaceCombo;
    QComboBox* fontSizeCombo;
    QStringList fontFamilies;
    QList<int> fontSizes;
    ImageButton* colorButtons[4] = {};
    QPointer<ImageCanvas> canvas;
    ToolHost* host;
};
