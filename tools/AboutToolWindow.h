#pragma once

#include "tools/ToolWindow.h"

class MainWindow;

// The program's version line with an OK button that closes it.
class AboutToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    AboutToolWindow(ImageButton* toolButton, MainWindow* mainWindow, QImage background);

public slots:
    void AboutOk();
};
