#pragma once

#include "canvas/SkinImage.h"

#include <QList>
#include <QWidget>

class ImageButton;
class QGridLayout;

// The vertical tool palette: titled groups of image buttons, two to a row, each group folding
// under its title. Filled once (addGroup/addButton, then finishAdding); afterwards only
// visibility changes.
class Panel : public QWidget
{
    Q_OBJECT

public:
    explicit Panel(QWidget* parent);

    void addGroup(QString title);
    void addButton(ImageButton* button);
    void finishAdding();
    // Shows exactly the enabled items, which also unfolds every group.
    void finishAdjusting();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void toggleGroup();

private:
    SkinImage topImage;
    SkinImage stretchedMiddle;
    SkinImage middleImage;
    SkinImage bottomImage;
    QGridLayout* grid;
    int row = 0;
    int column = 0;
    QList<ImageButton*> items;
    QList<int> groupStarts;
};
