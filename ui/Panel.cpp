/*
 * Lays titles and buttons out in a two-column grid and folds the buttons by title. Both go into
 * one flat list, items, in the order they are added, and groupStarts keeps each title's index
 * there, so a group runs from its title up to the next one. row and column hold the next free
 * cell; finishAdding comes last, as its spacer takes the row below everything.
 */
#include "ui/Panel.h"

#include "widgets/ImageButton.h"

#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPainter>
#include <QSpacerItem>

namespace {

constexpr int foldArrowWidth = 24;
constexpr int minimumTitlePoints = 7;

} // namespace

Panel::Panel(QWidget* parent)
    : QWidget(parent)
    , topImage(QStringLiteral(":/icons/Background_Sub/ICON_BK_TOP.png"))
    , middleImage(QStringLiteral(":/icons/Background_Sub/ICON_BK_MID.png"))
    , bottomImage(QStringLiteral(":/icons/Background_Sub/ICON_BK_BOT.png"))
    , grid(new QGridLayout(this))
{
    grid->setSpacing(0);
    grid->setContentsMargins(0, 5, 4, 5);
    setFixedWidth(middleImage.width());
}

void Panel::addGroup(QString title)
{
    auto* button = new ImageButton(QStringLiteral("TOOL_TITLE_OPEN"), this, 0, 0);
    connect(button, &ImageButton::clicked, this, &Panel::toggleGroup);
    button->setText(title);
    // The fold arrow takes the right end of the title bar; a title too long for the rest is set
    // smaller rather than run into it.
    button->setTextRightMargin(foldArrowWidth);
    QFont font(QStringLiteral("Arial"), 10);
    // Goes down a point at a time from 10 and stops at 7, even if the title is still too wide
    // then.
    while (font.pointSize() > minimumTitlePoints
        && QFontMetrics(font, button).horizontalAdvance(title) > button->textArea().width() - 4)
        font.setPointSize(font.pointSize() - 1);
    button->setFont(font);
    button->setTextColor(Qt::white);
    groupStarts.append(items.size());
    items.append(button);
    // An odd button leaves its row half full, and the title needs a row of its own. After a title
    // in row 0 and three buttons, column is 1 and row 2, so the next title goes to row 3.
    if (column == 1)
        ++row;
    grid->addWidget(button, row, 0, 1, 2);
    ++row;
    column = 0;
}

void Panel::addButton(ImageButton* button)
{
    items.append(button);
    grid->addWidget(button, row, column);
    if (column == 1)
        ++row;
    column = (column + 1) % 2;
}

void Panel::finishAdding()
{
    if (column == 1)
        ++row;
    // Takes up the spare height, so the rows above stay packed at the top.
    grid->addItem(new QSpacerItem(0, 10000, QSizePolicy::Maximum, QSizePolicy::Maximum), row, 0, 1, 2);
}

void Panel::finishAdjusting()
{
    for (ImageButton* item : qAsConst(items))
        item->setVisible(item->isEnabled());
}

void Panel::toggleGroup()
{
    auto* title = qobject_cast<ImageButton*>(sender());
    const int titleIndex = items.indexOf(title);
    const int group = groupStarts.indexOf(titleIndex);
    if (titleIndex < 0 || group < 0)
        return;
    // The last group has no following title and ends with the list.
    const int end = group + 1 < groupStarts.size() ? groupStarts.at(group + 1) : items.size();
    bool shown = false;
    for (int i = titleIndex + 1; i < end; ++i) {
        ImageButton* member = items.at(i);
        if (!member->isEnabled())
            continue;
        // Disabled members stay hidden through a fold. isVisibleTo gives the button's own state
        // even while the panel itself is hidden.
        member->setVisible(!member->isVisibleTo(this));
        shown = member->isVisibleTo(this);
    }
    title->setImage(shown ? QStringLiteral("TOOL_TITLE_OPEN") : QStringLiteral("TOOL_TITLE_CLOSE"));
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, topImage);
    painter.drawImage(0, topImage.height(), stretchedMiddle);
    painter.drawImage(0, topImage.height() + stretchedMiddle.height(), bottomImage);
}

void Panel::resizeEvent(QResizeEvent* event)
{
    // Only the middle piece stretches, and it is scaled here so that a repaint merely draws it.
    if (!middleImage.isNull())
        stretchedMiddle
            = middleImage.scaled(middleImage.width(), height() - topImage.height() - bottomImage.height());
    QWidget::resizeEvent(event);
}
