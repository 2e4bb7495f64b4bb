#include "ui/MainWindow.h"

#include "app/Config.h"
#include "canvas/ImageCanvas.h"
#include "canvas/OSDProcessor.h"

#include <QResizeEvent>

MainWindow::MainWindow(QWidget* parent)
    : QWidget(parent)
    , canvas(new ImageCanvas(this))
{
    canvas->osd = new OSDProcessor(this, canvas);
    Config::self();
    setMinimumSize(800, 768);
    resize(938, 768);
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    canvas->setGeometry(rect());
    QWidget::resizeEvent(event);
}
