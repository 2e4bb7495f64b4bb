/*
 * Fills a ToolWindow with a label and a button at fixed pixel positions and ties the button's
 * click to closing the window.
 */
#include "tools/AboutToolWindow.h"

#include "tools/ToolHost.h"
#include "widgets/ImageButton.h"

#include <QLabel>

AboutToolWindow::AboutToolWindow(ImageButton* toolButton, ToolHost* host, QImage background)
    : ToolWindow(background, toolButton, host->hostWidget(), tr("About"))
{
    // Set on the window itself, the sheet also reaches the label created after it, because Qt
    // style sheets apply to child widgets.
    setStyleSheet(QStringLiteral("QLabel { font-family: Arial; font-size: ") + QStringLiteral("14")
        + QStringLiteral("px; color: gray; }QLineEdit { width: 124px; } QComboBox { width: 124px; } "));
    (new QLabel(tr("Version 1.00"), this))->move(20, 30);
    ImageButton* ok = new ImageButton(QStringLiteral("POPUP_BUTTON"), this, 90, 70);
    ok->setText(tr("OK"));
    connect(ok, &ImageButton::clicked, this, &AboutToolWindow::AboutOk);
}

void AboutToolWindow::AboutOk()
{
    close();
}
