#include "canvas/AnnotationHistory.h"

#include <QPainter>
#include <QTest>
#include <QTransform>

namespace {

QImage emptyLayer(QSize size = QSize(320, 200))
{
    QImage layer(size, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    return layer;
}

// Paints a filled rectangle onto the layer and records it as one step.
void paintStep(AnnotationHistory& history, QImage& layer, const QRect& area, const QColor& colour)
{
    const QImage before = layer.copy();
    QPainter(&layer).fillRect(area, colour);
    history.recordLayer(before, layer);
}

} // namespace

class AnnotationHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    void changedArea_data();
    void changedArea();
    void undoAndRedoRestoreEachState();
    void oldestDroppedBeyondTheLimits();
    void followsAQuarterTurn();
    void fillSteps();
};

void AnnotationHistoryTest::changedArea_data()
{
    QTest::addColumn<QRect>("painted");

    QTest::newRow("one pixel in a corner") << QRect(319, 199, 1, 1);
    QTest::newRow("a column") << QRect(17, 0, 1, 200);
    QTest::newRow("a row") << QRect(0, 55, 320, 1);
    QTest::newRow("a block inside") << QRect(40, 30, 101, 77);
}

void AnnotationHistoryTest::changedArea()
{
    QFETCH(QRect, painted);
    const QImage before = emptyLayer();
    QImage after = before.copy();
    QPainter(&after).fillRect(painted, QColor(10, 20, 30, 40));
    QCOMPARE(AnnotationHistory::changedArea(before, after), painted);
    QCOMPARE(AnnotationHistory::changedArea(before, before), QRect());
}

// Every undo brings back exactly the layer before its step, every redo the one after, and a new
// step forgets what could have been redone.
void AnnotationHistoryTest::undoAndRedoRestoreEachState()
{
    AnnotationHistory history;
    QImage layer = emptyLayer();
    QList<QImage> states { layer.copy() };
    paintStep(history, layer, QRect(10, 10, 50, 40), Qt::red);
    states << layer.copy();
    paintStep(history, layer, QRect(30, 20, 80, 60), QColor(0, 0, 255, 128));
    states << layer.copy();
    QCOMPARE(history.bytes(), qint64(50 * 40 + 80 * 60) * 4);

    for (int i = 1; i >= 0; --i) {
        QVERIFY(history.undo(layer, QColor()).done);
        QCOMPARE(layer, states[i]);
    }
    QVERIFY(!history.undo(layer, QColor()).done);
    for (int i = 1; i <= 2; ++i) {
        QVERIFY(history.redo(layer, QColor()).done);
        QCOMPARE(layer, states[i]);
    }
    QVERIFY(!history.redo(layer, QColor()).done);

    history.undo(layer, QColor());
    paintStep(history, layer, QRect(200, 100, 5, 5), Qt::green);
    QCOMPARE(history.redoCount(), 0);
    QCOMPARE(history.undoCount(), 2);
    QCOMPARE(history.bytes(), qint64(50 * 40 + 5 * 5) * 4);
}

void AnnotationHistoryTest::oldestDroppedBeyondTheLimits()
{
    AnnotationHistory history;
    QImage layer = emptyLayer();
    const QImage first = layer.copy();
    for (int i = 0; i <= AnnotationHistory::maximumSteps; ++i)
        paintStep(history, layer, QRect(i % 300, 0, 2, 2), QColor(i, 0, 0));
    QCOMPARE(history.undoCount(), AnnotationHistory::maximumSteps);
    while (history.undo(layer, QColor()).done) { }
    // The first step is gone: its pixels stay.
    QCOMPARE(AnnotationHistory::changedArea(first, layer), QRect(0, 0, 2, 2));

    // Whole 1920 x 1080 layers: the byte budget, not the step count, holds them back.
    AnnotationHistory large;
    QImage big = emptyLayer(QSize(1920, 1080));
    for (int i = 0; i < 40; ++i)
        paintStep(large, big, big.rect(), QColor(i, i, i));
    QVERIFY(large.bytes() <= AnnotationHistory::byteBudget);
    QCOMPARE(large.undoCount(), int(AnnotationHistory::byteBudget / big.sizeInBytes()));
}

// A turned layer takes its history along: undoing then gives the turned earlier layer.
void AnnotationHistoryTest::followsAQuarterTurn()
{
    AnnotationHistory history;
    QImage layer = emptyLayer();
    paintStep(history, layer, QRect(10, 20, 30, 40), Qt::red);
    const QImage painted = layer.copy();
    paintStep(history, layer, QRect(250, 150, 60, 45), Qt::blue);

    const QTransform quarter = QTransform().rotate(90);
    history.rotateQuarter(layer.height());
    layer = layer.transformed(quarter);
    QVERIFY(history.undo(layer, QColor()).done);
    QCOMPARE(layer, painted.transformed(quarter));
    QVERIFY(history.undo(layer, QColor()).done);
    QCOMPARE(layer, emptyLayer().transformed(quarter));
}

// A fill step hands back the colour to restore and keeps the one it replaces for the redo.
void AnnotationHistoryTest::fillSteps()
{
    AnnotationHistory history;
    QImage layer = emptyLayer();
    history.recordFill(Qt::white);
    paintStep(history, layer, QRect(0, 0, 4, 4), Qt::red);
    QVERIFY(history.undo(layer, Qt::yellow).area.isValid());
    const AnnotationHistory::Change fill = history.undo(layer, Qt::yellow);
    QCOMPARE(fill.fill, QColor(Qt::white));
    QCOMPARE(history.redo(layer, Qt::white).fill, QColor(Qt::yellow));
}

QTEST_GUILESS_MAIN(AnnotationHistoryTest)
#include "tst_annotationhistory.moc"
