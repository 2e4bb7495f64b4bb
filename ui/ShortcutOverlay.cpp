/*
 * Builds a fixed table of keys and commands into a two-column panel and shows it centred over a
 * dimmed parent widget. The labels are made once, in the constructor, which leaves the overlay
 * hidden; open() then fits it to the parent and brings it to the front, and a mouse press hides it
 * again. The panel only holds the labels and gives the geometry, while the overlay itself paints
 * the shade and the rounded box behind them.
 */
#include "ui/ShortcutOverlay.h"

#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPalette>

namespace {

// Keys as the keyboard shows them, untranslated, or a name to translate.
struct Row
{
    const char* keys;
    bool keysTranslated;
    const char* command;
};

// One row of the panel per entry, in this order. QT_TRANSLATE_NOOP only marks a text for
// translation and leaves it in English here; the constructor looks it up with tr(), so its context
// must stay ShortcutOverlay. Unmarked keys go through fromLatin1() and must be Latin-1.
const Row rows[] = {
    { "F11", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Full screen on or off") },
    { "Esc", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Leave full screen, then stop the slide show") },
    { "+  -", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Zoom in, zoom out (hold to keep zooming)") },
    { "0", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Reset zoom") },
    { QT_TRANSLATE_NOOP("ShortcutOverlay", "Arrow keys"), true,
        QT_TRANSLATE_NOOP("ShortcutOverlay", "Move the zoomed picture; previous, next photograph") },
    { "PgUp  PgDn", false,
        QT_TRANSLATE_NOOP("ShortcutOverlay", "Previous, next photograph; film backward, forward") },
    { "Home  End", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "First, last photograph") },
    { QT_TRANSLATE_NOOP("ShortcutOverlay", "Space"), true,
        QT_TRANSLATE_NOOP("ShortcutOverlay", "Play or pause") },
    { "F5", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Start the slide show") },
    { "R  Shift+R", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Rotate clockwise, counter-clockwise") },
    { "H  V", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Mirror left to right, flip upside down") },
    { "F", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Freeze") },
    { "A", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Auto focus") },
    { "[  ]", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Brightness down, up") },
    { "B  .", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Black screen on or off") },
    { "S", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Take snapshot") },
    { "Ctrl+R", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Record video") },
    { "Ctrl+P", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Print") },
    { "Ctrl+Z  Ctrl+Y", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Undo, redo") },
    { "Del", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Erase all") },
    { "1  2  3  4", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "Live, Film, Photograph, Drawing Board") },
    { "F1  ?", false, QT_TRANSLATE_NOOP("ShortcutOverlay", "This list; any key closes it") },
};

constexpr int panelWidth = 600;

// The parent owns the returned label. White is set through the palette because the labels stand on
// the dark box the overlay paints.
QLabel* rowLabel(const QString& text, QWidget* parent, bool bold)
{
    auto* label = new QLabel(text, parent);
    QFont font(QStringLiteral("Arial"), 10);
    font.setBold(bold);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    return label;
}

} // namespace

ShortcutOverlay::ShortcutOverlay(QWidget* parent)
    : QWidget(parent)
    , panel(new QWidget(this))
{
    setObjectName(QStringLiteral("shortcutOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    panel->setObjectName(QStringLiteral("shortcutPanel"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 8, 16, 8);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(1);
    // The command column takes the width the keys leave over.
    grid->setColumnStretch(1, 1);
    int line = 0;
    for (const Row& row : rows) {
        const QString keys = row.keysTranslated ? tr(row.keys) : QString::fromLatin1(row.keys);
        grid->addWidget(rowLabel(keys, panel, true), line, 0);
        grid->addWidget(rowLabel(tr(row.command), panel, false), line, 1);
        ++line;
    }
    panel->setFixedWidth(panelWidth);
    // The height comes from the layout, so it can be fixed only once the rows are in; a new row
    // makes the panel taller by itself.
    panel->setFixedHeight(panel->sizeHint().height());
    hide();
}

// The geometry is worked out anew at each call, so a parent resized since the last one is covered
// again. With a parent 1000 wide the 600 wide panel lands at x = 200. A panel taller than the
// parent is put at y = 0, which keeps the first rows in sight.
void ShortcutOverlay::open()
{
    setGeometry(parentWidget()->rect());
    panel->move((width() - panel->width()) / 2, qMax(0, (height() - panel->height()) / 2));
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

// The base class is not called, as it would ignore the event and pass the click on to the parent.
void ShortcutOverlay::mousePressEvent(QMouseEvent*)
{
    hide();
}

void ShortcutOverlay::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1));
    painter.setBrush(QColor(20, 21, 23, 235));
    // The half pixel inset centres the 1 pixel outline on whole pixels, so it stays sharp and
    // inside the panel.
    painter.drawRoundedRect(QRectF(panel->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
