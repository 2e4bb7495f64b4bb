#pragma once

#include "widgets/ImageWidget.h"

#include <QButtonGroup>
#include <QList>
#include <QStringList>

class HorizontalSlider;
class PhotographSource;
class ThumbnailButton;
class ThumbnailLoader;

// The strip of thumbnails of the photograph folder: as many as fit, centred, scrolled by a
// separate slider, the selected one framed red. The loader fills the buttons in the background.
class ThumbnailWidget : public ImageWidget
{
    Q_OBJECT

public:
    ThumbnailWidget(PhotographSource* source, HorizontalSlider* slider, QWidget* parent);
    ~ThumbnailWidget() override;

    void refresh();
    void setThumbnailButtons();
    // One per file, in file order.
    const QList<ThumbnailButton*>& thumbnailButtons() const { return buttons; }

public slots:
    void photographSelected();
    void photographChanged(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void viewChanged(int first);

private:
    // The loader reads the file and button lists; they change only in refresh(), after stop().
    friend class ThumbnailLoader;

    PhotographSource* source;
    HorizontalSlider* scrollSlider;
    int visibleCount = 0;
    int firstVisible = 0;
    int leftOffset = 0;
    ThumbnailLoader* loader;
    QButtonGroup buttonGroup;
    QList<ThumbnailButton*> buttons;
    int margin = 40;
    int spacing = 10;
    int top = 5;
    QStringList fileList;
};
