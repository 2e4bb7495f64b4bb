#pragma once

#include <QObject>

class HorizontalSlider;
class ImageButton;
class ImageCanvas;
class ImageWidget;
class PhotographSource;
class QLabel;
class QRect;
class QWidget;
class Slider;
class ThumbnailWidget;
struct WindowDialogs;

// The photograph mode's controls: the bar under the canvas (open, previous, slide show, next,
// thumbnails, interval), the interval slider with its scale, the counter, and the thumbnail strip
// on the canvas with its scroll slider. Their widgets are the window's children (the strip the
// canvas's), hidden outside the photograph mode; the source and the dialogs are the window's and
// outlive this. Every command emits commandStarted() before it acts, so that the window can close
// its tool window first.
class PhotographControls : public QObject
{
    Q_OBJECT

public:
    PhotographControls(
        QWidget* window, PhotographSource* source, ImageCanvas* canvas, const WindowDialogs& dialogs);

    void enter();
    void leave();
    // bottom: the strip of the window under the canvas that the bar is centred in.
    void reposition(const QRect& bottom, const QRect& canvas);

signals:
    void commandStarted();

private slots:
    void openDirectory();
    void previous();
    void play();
    void playDone();
    void next();
    void preview();
    void playInterval();
    void playIntervalChanged(int value);
    void photographChanged(int id);

private:
    ImageButton* createButton(const QString& icon, int x, void (PhotographControls::*slot)(), bool checkable);

    PhotographSource* source;
    const WindowDialogs& dialogs;
    ImageWidget* bar;
    ImageButton* slideButton;
    ImageButton* thumbnailButton;
    ImageButton* intervalButton;
    Slider* intervalSlider;
    QLabel* intervalScaleLabel;
    QLabel* counterLabel;
    ThumbnailWidget* thumbnailStrip;
    HorizontalSlider* scrollSlider;
};
