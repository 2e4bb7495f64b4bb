#pragma once

#include <QObject>

class FilmSource;
class HorizontalSlider;
class ImageButton;
class ImageWidget;
class QRect;
class QWidget;
class Slider;
struct WindowDialogs;

// The film mode's controls: the bar under the canvas (open, play, pause, stop, backward, forward,
// volume), the volume slider beside it and the position slider along the canvas. Their widgets are
// the window's children, hidden outside the film mode; the source and the dialogs are the window's
// and outlive this. Every command emits commandStarted() before it acts, so that the window can
// close its tool window first.
class FilmControls : public QObject
{
    Q_OBJECT

public:
    FilmControls(QWidget* window, FilmSource* source, const WindowDialogs& dialogs);

    void enter();
    void leave();
    // bottom: the strip of the window under the canvas that the bar is centred in.
    void reposition(const QRect& bottom, const QRect& canvas);

signals:
    void commandStarted();

private slots:
    void openFile();
    void play();
    void pause();
    void stop();
    void backward();
    void forward();
    void volume();
    void tick();

private:
    ImageButton* createButton(const QString& icon, int x, void (FilmControls::*slot)(), bool checkable);

    FilmSource* source;
    const WindowDialogs& dialogs;
    ImageWidget* bar;
    ImageButton* volumeButton;
    Slider* volumeSlider;
    HorizontalSlider* positionSlider;
};
