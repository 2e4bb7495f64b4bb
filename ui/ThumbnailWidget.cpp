/*
 * Keeps one button per photograph and shows the run of them that starts at firstVisible and is
 * visibleCount long. refresh() rebuilds the file and button lists and starts the loader, which
 * fills the buttons from its own thread. The run is moved by the slider, by a change of photograph
 * or by a resize, and setThumbnailButtons() then lays it out. Code that moves the run also sets
 * the slider, whose setValue() emits no signal and so does not call back here.
 */
#include "ui/ThumbnailWidget.h"

#include "sources/PhotographSource.h"
#include "ui/ThumbnailButton.h"
#include "ui/ThumbnailLoader.h"
#include "widgets/HorizontalSlider.h"

#include <QPainter>

#include <algorithm>

ThumbnailWidget::ThumbnailWidget(PhotographSource* source, HorizontalSlider* slider, QWidget* parent)
    : ImageWidget(SkinImage(QStringLiteral(":/icons/Background/THUMBNIL_BAR.png")), parent)
    , source(source)
    , scrollSlider(slider)
    , loader(new ThumbnailLoader(this))
{
    buttonGroup.setExclusive(true);
    refresh();
    connect(source, &PhotographSource::folderOpened, this, &ThumbnailWidget::refresh);
    connect(source, &PhotographSource::photographChanged, this, &ThumbnailWidget::photographChanged);
    connect(slider, &HorizontalSlider::valueChanged, this, &ThumbnailWidget::viewChanged);
}

// The loader is a child object and would be deleted only after the lists it reads are gone, so it
// has to end here. stop() returns once the load has given its token back; wait() covers the moment
// until the thread itself has finished.
ThumbnailWidget::~ThumbnailWidget()
{
    loader->stop();
    loader->wait();
}

void ThumbnailWidget::refresh()
{
    // Must come first: the running load indexes both lists that are changed below.
    loader->stop();
    for (ThumbnailButton* button : qAsConst(buttons)) {
        buttonGroup.removeButton(button);
        delete button;
    }
    buttons.clear();
    fileList = source->fileNameList();
    margin = 40;
    spacing = 10;
    top = 5;
    const int count = fileList.size();
    // Below 90 pixels the division goes negative; no thumbnail fits either way.
    visibleCount = std::clamp((width() - 90) / 66, 0, count);
    // A thumbnail takes 66 pixels, 56 of picture and 10 of gap. A width of 700 gives 610 / 66 = 9
    // thumbnails and an offset of (700 - 594) / 2 = 53.
    leftOffset = (width() - 66 * visibleCount) / 2;
    for (int i = 0; i < count; ++i) {
        auto* button = new ThumbnailButton(this);
        button->hide();
        button->setFixedSize(56, 50);
        connect(button, &ThumbnailButton::clicked, this, &ThumbnailWidget::photographSelected);
        buttons.append(button);
        buttonGroup.addButton(button);
    }
    // Keeps the scroll position across a reload as far as the new count allows; with no more files
    // than fit it becomes 0.
    firstVisible = std::max(std::min(count - visibleCount, firstVisible), 0);
    setThumbnailButtons();
    scrollSlider->setRange(0, count - visibleCount);
    scrollSlider->setValue(firstVisible);
    // Last, because the load takes its count from fileList and expects a button for each index.
    loader->start(QThread::InheritPriority);
}

void ThumbnailWidget::setThumbnailButtons()
{
    for (ThumbnailButton* button : qAsConst(buttons))
        button->hide();
    if (visibleCount < 1)
        return;
    const int last = std::min(firstVisible + visibleCount, int(buttons.size()));
    for (int i = firstVisible; i < last; ++i) {
        ThumbnailButton* button = buttons.at(i);
        // With an offset of 53 and firstVisible 3, button 5 goes to 53 + 2 * 66 = 185.
        button->move(leftOffset + (i - firstVisible) * (56 + spacing), top);
        button->show();
        button->raise();
    }
}

void ThumbnailWidget::photographSelected()
{
    // sender() is the clicked button; a call that does not come from a button's signal gives -1
    // and selects nothing.
    const int index = buttons.indexOf(qobject_cast<ThumbnailButton*>(sender()));
    if (index >= 0)
        source->selectPhotograph(index);
}

// Scrolls just far enough to bring the photograph in. With 9 visible from 0, photograph 12 makes
// firstVisible 4, which shows 4 to 12.
void ThumbnailWidget::photographChanged(int id)
{
    if (id < firstVisible) {
        scrollSlider->setValue(id);
        firstVisible = id;
        setThumbnailButtons();
    } else if (id >= firstVisible + visibleCount) {
        firstVisible = id + 1 - visibleCount;
        scrollSlider->setValue(firstVisible);
        setThumbnailButtons();
    }
    // The exclusive group unchecks the previous button. setChecked() does not emit clicked(), so
    // this does not select the photograph again.
    if (id >= 0 && id < buttons.size())
        buttons.at(id)->setChecked(true);
}

void ThumbnailWidget::viewChanged(int first)
{
    firstVisible = first;
    setThumbnailButtons();
}

void ThumbnailWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!image.isNull())
        painter.drawImage(0, 0, image.scaled(width(), height()));
}

void ThumbnailWidget::resizeEvent(QResizeEvent* event)
{
    const int count = buttons.size();
    visibleCount = std::clamp((width() - leftOffset - margin) / (56 + spacing), 0, count);
    leftOffset = (width() - (56 + spacing) * visibleCount) / 2;
    scrollSlider->setRange(0, count - visibleCount);
    // A wider strip near the end of the list moves the start back: with 20 files and firstVisible
    // 11, going from 9 to 12 visible gives 8.
    firstVisible = std::max(std::min(count - visibleCount, firstVisible), 0);
    scrollSlider->setValue(firstVisible);
    setThumbnailButtons();
    ImageWidget::resizeEvent(event);
}
