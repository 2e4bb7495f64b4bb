#include "tools/ToolWindow.h"

#include "widgets/ImageButton.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

ToolWindow::ToolWindow(QImage background, ImageButton* toolButton, QWidget* parent, QString title)
    : FramelessWindow(background, !compositorPlacesWindows(), parent)
    , toolButton(toolButton)
{
    // A child widget paints its palette's background only when asked to.
    setAutoFillBackground(!isWindow());
    closeButton = new ImageButton(QStringLiteral("POPUP_CLOSE"), this, width() - 18, 4);
    connect(closeButton, &ImageButton::clicked, this, &ToolWindow::close);
    parent->installEventFilter(this);
    alignToToolButton();
    QLabel* titleLabel = new QLabel(title, this);
    titleLabel->setStyleSheet(QStringLiteral("font-family: Arial; font-size: 14px; color: white;"));
    titleLabel->move(8, 2);
}

void ToolWindow::alignToToolButton()
{
    if (!isWindow()) {
        const QWidget* host = parentWidget();
        QPoint corner = host->mapFromGlobal(toolButton->mapToGlobal(QPoint(toolButton->width() + 3, 0)));
        corner.setX(qMin(corner.x(), host->width() - width()));
        corner.setY(qMin(corner.y(), host->height() - height()));
        move(corner);
        return;
    }
    // On the primary screen the limits are its work area's extent from the global origin, not its
    // right and bottom edges. A button on another screen keeps its popup on that screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QScreen* screen = toolButton->screen();
    const QRect area = primary->availableGeometry();
    QPoint limit(area.width(), area.height());
    if (screen && screen != primary)
        limit = screen->availableGeometry().bottomRight() + QPoint(1, 1);
    QPoint corner = toolButton->mapToGlobal(QPoint(toolButton->width() + 3, 0));
    if (corner.x() + width() > limit.x())
        corner.setX(limit.x() - width());
    if (corner.y() + height() > limit.y())
        corner.setY(limit.y() - height());
    move(corner);
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        alignToToolButton();
    return false;
}

void ToolWindow::resizeEvent(QResizeEvent*)
{
    closeButton->move(width() - 18, 4);
}

void ToolWindow::showEvent(QShowEvent* event)
{
    // Floating over the main window, it must stay above the canvas and bars made after it.
    if (!isWindow())
        raise();
    FramelessWindow::showEvent(event);
}
