#pragma once

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

// Mouse events handed straight to a widget, as the window system would deliver them; the cursor
// stays where it is. `held` is the buttons down once the event has happened.
namespace Pointer {

inline void send(QWidget* widget, QEvent::Type type, QPointF at, QPointF global, Qt::MouseButton button,
    Qt::MouseButtons held)
{
    QMouseEvent event(type, at, global, button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

inline void send(
    QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
{
    send(widget, type, at, widget->mapToGlobal(at.toPoint()), button, held);
}

// The left button's press, move or release: held from the press until the release.
inline void left(QWidget* widget, QEvent::Type type, QPointF at)
{
    send(widget, type, at, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
}

} // namespace Pointer
