#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <vector>

class QKeyEvent;

// Keys to commands for a few windows (the main window and its full-screen view). It filters the
// application's events, so a key reaches its command whichever widget of those windows has the
// focus; a key typed into a text field stays with the field. A key is a Qt::Key, or'ed with the
// modifiers it needs; Shift may be added by the keyboard layout itself ('+', '?'), so a key held
// with Shift that has no binding of its own falls back to the one without. GUI thread only.
class KeyboardCommands : public QObject
{
    Q_OBJECT

public:
    explicit KeyboardCommands(QObject* parent = nullptr);
    ~KeyboardCommands() override;

    // `press` runs on the press and, given true, on each of the keyboard's repeats while the key is
    // held; `release`, if any, once the key is let go.
    using Press = std::function<void(bool repeat)>;
    void add(const QList<int>& keys, Press press, std::function<void()> release = {});
    void add(const QList<int>& keys, std::function<void()> press);
    void addWindow(QWidget* window);

    // Sees every key press first; true when it took the key (the shortcut overlay's "any key").
    std::function<bool()> interceptor;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding
    {
        Press press;
        std::function<void()> release;
    };

    int bindingFor(const QKeyEvent* event) const;
    bool isOurs(QObject* watched) const;

    std::vector<Binding> bindings;
    QHash<int, int> byKey;
    QList<QPointer<QWidget>> windows;
    // Bindings pressed whose release is still to come.
    QSet<int> held;
};
