/*
 * Checks how a panel arranges grouped tool buttons in a two-column grid and how clicking a group's
 * title folds it. Before each test, QtTest runs init, which builds and shows a fresh window, and
 * afterwards cleanup destroys it, so no folded or disabled state carries over. The tests find
 * titles by their text, read grid cells or pixel positions, and change the panel through title
 * clicks or by disabling buttons and then calling finishAdjusting.
 */
#include "ui/Panel.h"
#include "widgets/ImageButton.h"

#include <QGridLayout>
#include <QtTest>

// A panel like the main window's, with the sizes of the skin's images: groups "A" (three
// buttons), "B" (two), "Empty" (none) and "C" (one).
class PanelTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void buttonsFillRowsTwoByTwoUnderTheirTitles();
    void foldingLeavesDisabledButtonsHidden();
    void anEmptyGroupFoldsAtOnce();
    void hiddenRowsTakeNoHeight();

private:
    QPoint cell(QWidget* widget) const;
    ImageButton* title(const QString& text) const;
    void clickTitle(const QString& text) const;

    // Owns the panel and, through Qt's parent chain, the buttons; the pointers below dangle after
    // cleanup until init sets them again.
    QWidget* window = nullptr;
    Panel* panel = nullptr;
    QList<ImageButton*> a, b, c;
};

void PanelTest::init()
{
    window = new QWidget;
    panel = new Panel(window);
    const auto tool = [this] {
        // The parent is the window at first; a later check expects addButton to have moved the
        // button into the panel.
        auto* button = new ImageButton(QStringLiteral("ICON_HAND"), window, 0, 0);
        button->setFixedSize(60, 40);
        return button;
    };
    a = { tool(), tool(), tool() };
    b = { tool(), tool() };
    c = { tool() };
    panel->addGroup(QStringLiteral("A"));
    for (ImageButton* button : qAsConst(a))
        panel->addButton(button);
    panel->addGroup(QStringLiteral("B"));
    for (ImageButton* button : qAsConst(b))
        panel->addButton(button);
    panel->addGroup(QStringLiteral("Empty"));
    panel->addGroup(QStringLiteral("C"));
    panel->addButton(c.at(0));
    panel->finishAdding();
    // Only titles carry text, so the filter leaves the tool buttons at 60 by 40. The fixed title
    // height of 20 is what the expected y values below rest on.
    for (ImageButton* button : panel->findChildren<ImageButton*>())
        if (!button->text().isEmpty())
            button->setFixedSize(120, 20);
    // The rows need 240 pixels in all, so a height of 600 leaves spare room that would expose rows
    // being stretched or centred.
    panel->setFixedSize(135, 600);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
}

void PanelTest::cleanup()
{
    delete window;
}

// Gives column as x and row as y, so QPoint(1, 4) means the right cell of row 4. The widget must
// be in the panel's grid.
QPoint PanelTest::cell(QWidget* widget) const
{
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    int row, column, rows, columns;
    grid->getItemPosition(grid->indexOf(widget), &row, &column, &rows, &columns);
    return QPoint(column, row);
}

ImageButton* PanelTest::title(const QString& text) const
{
    for (ImageButton* button : panel->findChildren<ImageButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

void PanelTest::clickTitle(const QString& text) const
{
    // Without the skin a folded title has no size to click on.
    title(text)->click();
}

void PanelTest::buttonsFillRowsTwoByTwoUnderTheirTitles()
{
    QCOMPARE(cell(title(QStringLiteral("A"))), QPoint(0, 0));
    QCOMPARE(cell(a.at(0)), QPoint(0, 1));
    QCOMPARE(cell(a.at(1)), QPoint(1, 1));
    // The odd third button sits alone in row 2, and the next title still starts a new row.
    QCOMPARE(cell(a.at(2)), QPoint(0, 2));
    QCOMPARE(cell(title(QStringLiteral("B"))), QPoint(0, 3));
    QCOMPARE(cell(b.at(1)), QPoint(1, 4));
    QCOMPARE(cell(title(QStringLiteral("Empty"))), QPoint(0, 5));
    QCOMPARE(cell(title(QStringLiteral("C"))), QPoint(0, 6));
    QCOMPARE(cell(c.at(0)), QPoint(0, 7));
    QCOMPARE(a.at(0)->parentWidget(), panel);
    QCOMPARE(title(QStringLiteral("A"))->imageName(), QStringLiteral("TOOL_TITLE_OPEN"));
    QCOMPARE(title(QStringLiteral("A"))->font().family(), QStringLiteral("Arial"));
    QCOMPARE(title(QStringLiteral("A"))->font().pointSize(), 10);

    // Packed at the top below the 5-pixel margin.
    QCOMPARE(title(QStringLiteral("A"))->y(), 5);
    QCOMPARE(a.at(1)->y(), 25);
    QVERIFY(a.at(1)->x() >= a.at(0)->x() + 60);
    // Margin 5, title 20 and two button rows of 40 give 105, with no spacing between rows.
    QCOMPARE(title(QStringLiteral("B"))->y(), 105);
}

void PanelTest::foldingLeavesDisabledButtonsHidden()
{
    a.at(1)->setEnabled(false);
    panel->finishAdjusting();
    QVERIFY(a.at(1)->isHidden());

    clickTitle(QStringLiteral("A"));
    QVERIFY(a.at(0)->isHidden() && a.at(1)->isHidden() && a.at(2)->isHidden());
    // Folding stops at the next title, so group B stays shown.
    QVERIFY(b.at(0)->isVisible());
    QCOMPARE(title(QStringLiteral("A"))->imageName(), QStringLiteral("TOOL_TITLE_CLOSE"));

    clickTitle(QStringLiteral("A"));
    // Unfolding brings back enabled buttons only; the disabled one stays hidden.
    QVERIFY(a.at(0)->isVisible() && a.at(1)->isHidden() && a.at(2)->isVisible());
    QCOMPARE(title(QStringLiteral("A"))->imageName(), QStringLiteral("TOOL_TITLE_OPEN"));

    // The last group runs to the last item.
    clickTitle(QStringLiteral("C"));
    QVERIFY(c.at(0)->isHidden());
    QVERIFY(b.at(1)->isVisible());

    // A mode change shows every enabled button again; the titles keep their images.
    panel->finishAdjusting();
    QVERIFY(c.at(0)->isVisible());
    QCOMPARE(title(QStringLiteral("C"))->imageName(), QStringLiteral("TOOL_TITLE_CLOSE"));

    // A group with no enabled button folds to nothing.
    b.at(0)->setEnabled(false);
    b.at(1)->setEnabled(false);
    panel->finishAdjusting();
    clickTitle(QStringLiteral("B"));
    QVERIFY(b.at(0)->isHidden() && b.at(1)->isHidden());
    QCOMPARE(title(QStringLiteral("B"))->imageName(), QStringLiteral("TOOL_TITLE_CLOSE"));
}

void PanelTest::anEmptyGroupFoldsAtOnce()
{
    clickTitle(QStringLiteral("Empty"));
    QCOMPARE(title(QStringLiteral("Empty"))->imageName(), QStringLiteral("TOOL_TITLE_CLOSE"));
    clickTitle(QStringLiteral("Empty"));
    // With no button to show, a second click leaves the closed image in place.
    QCOMPARE(title(QStringLiteral("Empty"))->imageName(), QStringLiteral("TOOL_TITLE_CLOSE"));
    QVERIFY(c.at(0)->isVisible());
}

void PanelTest::hiddenRowsTakeNoHeight()
{
    b.at(0)->setEnabled(false);
    b.at(1)->setEnabled(false);
    a.at(0)->setEnabled(false);
    panel->finishAdjusting();
    // Layout changes are otherwise applied later from the event loop; activating now makes the
    // positions read below current.
    panel->layout()->activate();
    // The disabled left button leaves its cell empty beside its neighbour.
    QCOMPARE(a.at(1)->y(), 25);
    QVERIFY(a.at(1)->x() >= 60);
    // The first row keeps its full 40 pixels because its right button is still shown: 25 + 40 =
    // 65.
    QCOMPARE(a.at(2)->y(), 65);
    QCOMPARE(title(QStringLiteral("B"))->y(), 105);
    // B's only button row has collapsed, so the next title follows directly: 105 + 20 = 125.
    QCOMPARE(title(QStringLiteral("Empty"))->y(), 125);
}

QTEST_MAIN(PanelTest)
#include "tst_panel.moc"
