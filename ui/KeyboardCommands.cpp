/*
 * Turns key events into command callbacks for the registered windows, through an event filter on
 * the whole application. add() stores a binding and maps its keys to the binding's index;
 * eventFilter() then drops foreign windows and widgets that need their own keys, asks the
 * interceptor, and looks the key up. Bindings with a release callback stay in the held set from
 * press to release, or until a window deactivates.
 */
#include "ui/KeyboardCommands.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <utility>

namespace {

// A field that takes typed keys, or any control of a tool window, which floats inside the main
// window on desktops without window placement.
bool keepsItsKeys(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget)
        || qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QComboBox*>(widget))
        return true;
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Matches by class name through the meta-object, so subclasses of ToolWindow count too and
        // their header is not needed here.
        if (w->inherits("ToolWindow"))
            return true;
    }
    return false;
}

// Leaves out the keypad flag, so a 5 from the keypad finds the same binding as a 5 from the main
// row.
constexpr int modifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

} // namespace

KeyboardCommands::KeyboardCommands(QObject* parent)
    : QObject(parent)
{
    // The application object must exist before this one is created and still exist when it is
    // destroyed.
    QCoreApplication::instance()->installEventFilter(this);
}

KeyboardCommands::~KeyboardCommands()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void KeyboardCommands::add(const QList<int>& keys, Press press, std::function<void()> release)
{
    // The keys share one index, which stays valid because bindings are only appended. A key added
    // again belongs to the later binding.
    const int index = int(bindings.size());
    bindings.push_back({ std::move(press), std::move(release) });
    for (int key : keys)
        byKey.insert(key, index);
}

void KeyboardCommands::add(const QList<int>& keys, std::function<void()> press)
{
    add(keys, [press = std::move(press)](bool repeat) {
        if (!repeat)
            press();
    });
}

void KeyboardCommands::addWindow(QWidget* window)
{
    windows.append(window);
}

int KeyboardCommands::bindingFor(const QKeyEvent* event) const
{
    const int modifiers = int(event->modifiers()) & modifierMask;
    const int exact = byKey.value(event->key() | modifiers, -1);
    if (exact >= 0 || !(modifiers & Qt::ShiftModifier))
        return exact;
    // A character typed with Shift can carry that modifier: Shift+Key_Question finds a binding for
    // plain Key_Question here. The exact match goes first, so a binding that names Shift wins.
    return byKey.value(event->key() | (modifiers & ~Qt::ShiftModifier), -1);
}

bool KeyboardCommands::isOurs(QObject* watched) const
{
    // An application filter also sees objects that are not widgets, for which the cast below would
    // be invalid.
    if (!watched->isWidgetType())
        return false;
    const QWidget* window = static_cast<QWidget*>(watched)->window();
    for (const QPointer<QWidget>& ours : windows) {
        if (ours == window)
            return true;
    }
    return false;
}

bool KeyboardCommands::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::WindowDeactivate && isOurs(watched)) {
        // A key let go in another window never comes back here: nothing may stay held.
        const QSet<int> letGo = std::exchange(held, {});
        // The set was emptied first, so a callback that causes another deactivation cannot release
        // a key twice.
        for (int index : letGo)
            bindings[size_t(index)].release();
        return false;
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !isOurs(watched))
        return false;
    // The receiver is the focused widget of the window the key came to, which need not be the
    // application's (a tool window floating inside the main window).
    const auto* receiver = static_cast<QWidget*>(watched);
    if (keepsItsKeys(receiver) || keepsItsKeys(receiver->window()->focusWidget()))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Asked before the lookup and on auto-repeats too, so it can swallow keys that have no
    // binding.
    if (type == QEvent::KeyPress && interceptor && interceptor())
        return true;
    const int index = bindingFor(key);
    if (index < 0)
        return false;
    const Binding& binding = bindings[size_t(index)];
    if (type == QEvent::KeyPress) {
        if (binding.release && !key->isAutoRepeat())
            held.insert(index);
        // Auto-repeat may send release events while the key is still down; only a real release of
        // a held binding runs its callback, and only once.
        binding.press(key->isAutoRepeat());
    } else if (!key->isAutoRepeat() && held.remove(index)) {
        binding.release();
    }
    return true;
}
