#pragma once

#include "tools/ToolWindow.h"

class ToolHost;

// The program's version line with an OK button that closes it.
class AboutToolWindow : public ToolWindow
{
    Q_OBJECT

public:
    AboutToolWindow(ImageButton* toolButton, ToolHost* host, QImage background);

public slots:
    void AboutOk();
};
