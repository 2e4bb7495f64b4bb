/*
 * Tests the image button and the horizontal slider by sending them events and comparing their
 * signals, values and painted pixels. Mouse events go straight to the widget through Pointer, and
 * most checks follow at once without an event loop. The button tests rely on small test images in
 * the resources, one set with a colour per state and one with a normal image alone. The slider
 * tests rest on one layout: a track that starts 6 pixels from the left and ends 6 from the right,
 * divided evenly among the values.
 */
#include "tests/support/PaintCount.h"
#include "tests/support/Pointer.h"
#include "widgets/HorizontalSlider.h"
#include "widgets/ImageButton.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

class WidgetKitTest : public QObject
{
    Q_OBJECT

private slots:
    void buttonStateImages_data();
    void buttonStateImages();
    void missingImagesGiveAnEmptyButton();
    void buttonTextIsCentred_data();
    void buttonTextIsCentred();
    void holdNeedsTheLeftButtonDownForTheWholeInterval();
    void sliderValueFromTheMouse_data();
    void sliderValueFromTheMouse();
    void sliderSignalsEveryPressMoveAndRelease();
    void sliderHandlePlacement_data();
    void sliderHandlePlacement();
    void sliderPaintsOnlyOnChange();
};

namespace {

// The situations a button is put into before it is painted; buttonStateImages turns each one into
// calls or events.
enum class State { Normal, Over, Down, Checked };

// The mask drops the alpha byte, so the result compares with plain 0xRRGGBB numbers.
QRgb paintedColour(ImageButton& button)
{
    return button.grab().toImage().pixel(1, 1) & 0xFFFFFF;
}

// The plain image with the text at x = (width - text width) / 2, baseline (height + font height) / 2 - 3.
class TextByHand : public QWidget
{
public:
    explicit TextByHand(const QString& text)
        : text(text)
    {
    }
    // Moves the text right by this many pixels, to show that the comparison notices a text one
    // pixel off.
    int shift = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, QImage(QStringLiteral(":/icons/Normal/TEST_PLAIN.png")));
        painter.setPen(Qt::yellow);
        const QFontMetrics metrics = fontMetrics();
        painter.drawText((width() - metrics.horizontalAdvance(text)) / 2 + shift,
            (height() + metrics.height()) / 2 - 3, text);
    }

private:
    QString text;
};

} // namespace

// Lets State travel in a QVariant, which the test table's column needs. It has to stand at global
// scope and before the first addColumn<State>.
Q_DECLARE_METATYPE(State)

void WidgetKitTest::buttonStateImages_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<State>("state");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("normal") << "TEST_STATES" << State::Normal << QRgb(0xC80000);
    QTest::newRow("over") << "TEST_STATES" << State::Over << QRgb(0x0000C8);
    QTest::newRow("down") << "TEST_STATES" << State::Down << QRgb(0x00C800);
    // Checked shows the same image as down, even though the test also moves the pointer over the
    // button: being checked wins over hovering.
    QTest::newRow("checked") << "TEST_STATES" << State::Checked << QRgb(0x00C800);
    // A state without an image of its own falls back to the normal one, so the three rows below
    // expect the same gray.
    QTest::newRow("no over image") << "TEST_PLAIN" << State::Over << QRgb(0x404040);
    QTest::newRow("no click image, down") << "TEST_PLAIN" << State::Down << QRgb(0x404040);
    QTest::newRow("no click image, checked") << "TEST_PLAIN" << State::Checked << QRgb(0x404040);
}

void WidgetKitTest::buttonStateImages()
{
    QFETCH(QString, name);
    QFETCH(State, state);
    QFETCH(QRgb, colour);
    QWidget parent;
    ImageButton button(name, QStringLiteral("tip"), &parent, 7, 9);
    QCOMPARE(button.pos(), QPoint(7, 9));
    QCOMPARE(button.toolTip(), QStringLiteral("tip"));
    // The button takes its size from its normal image.
    QCOMPARE(button.size(), QImage(QStringLiteral(":/icons/Normal/%1.png").arg(name)).size());
    QEvent enter(QEvent::Enter);
    switch (state) {
    case State::Normal:
        break;
    case State::Over:
        // Hovering is set by the event alone; no pointer has to be over the widget.
        QApplication::sendEvent(&button, &enter);
        break;
    case State::Down:
        button.setDown(true);
        break;
    case State::Checked:
        // Must come before setChecked, which Qt ignores on a button that is not checkable.
        button.setCheckable(true);
        button.setChecked(true);
        QApplication::sendEvent(&button, &enter);
        break;
    }
    QCOMPARE(paintedColour(button), colour);
}

void WidgetKitTest::missingImagesGiveAnEmptyButton()
{
    QWidget parent;
    ImageButton button(QStringLiteral("NO_SUCH_BUTTON"), &parent, 0, 0);
    QCOMPARE(button.size(), QSize(0, 0));
    // An empty button can be given a valid image later and takes its size, and it shrinks to
    // nothing again when the next name is not found.
    button.setImage(QStringLiteral("TEST_STATES"));
    QCOMPARE(button.size(), QSize(8, 6));
    QCOMPARE(button.imageName(), QStringLiteral("TEST_STATES"));
    button.setImage(QStringLiteral("NO_SUCH_BUTTON"));
    QCOMPARE(button.size(), QSize(0, 0));
    button.setText(QStringLiteral("x"));
    button.grab();
}

void WidgetKitTest::buttonTextIsCentred_data()
{
    QTest::addColumn<QSize>("size");
    // Widths 60 and 61 and heights 37 and 38 cover both parities: whatever the text measures, one
    // of each pair leaves an odd remainder, where the rounding of the halves shows.
    QTest::newRow("60x37") << QSize(60, 37);
    QTest::newRow("61x38") << QSize(61, 38);
    QTest::newRow("120x20") << QSize(120, 20);
}

// The text sits where integer centring puts it: compared against the same text drawn by hand.
void WidgetKitTest::buttonTextIsCentred()
{
    QFETCH(QSize, size);
    const QString text = QStringLiteral("Wg");
    const QFont font(QStringLiteral("Arial"), 10);
    QWidget parent;
    ImageButton button(QStringLiteral("TEST_PLAIN"), &parent, 0, 0);
    button.setFixedSize(size);
    button.setFont(font);
    button.setText(text);
    button.setTextColor(Qt::yellow);
    TextByHand reference(text);
    reference.setFixedSize(size);
    // Both widgets use the same font, so a machine that substitutes another for Arial changes both
    // pictures alike.
    reference.setFont(font);
    const auto painted
        = [](QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); };
    // Both are converted to RGB32 first, so a difference in format or alpha does not count.
    QCOMPARE(painted(button), painted(reference));
    reference.shift = 1;
    // The counter-check: with the text one pixel further right the pictures must differ, so the
    // equality above cannot come from text that was not drawn.
    QVERIFY(painted(button) != painted(reference));
}

void WidgetKitTest::holdNeedsTheLeftButtonDownForTheWholeInterval()
{
    QWidget parent;
    ImageButton button(QStringLiteral("TEST_PLAIN"), &parent, 0, 0);
    // The timer is found by its object name, so renaming it in the button breaks this test.
    auto* timer = button.findChild<QTimer*>(QStringLiteral("holdTimer"));
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 500);
    QVERIFY(timer->isSingleShot());
    QSignalSpy held(&button, &ImageButton::hold);
    QSignalSpy clicked(&button, &ImageButton::clicked);
    const QPointF inside(10, 10);

    Pointer::send(&button, QEvent::MouseButtonPress, inside, Qt::RightButton, Qt::RightButton);
    // A right press must not start the timer, whatever happens afterwards.
    QVERIFY(!timer->isActive());
    Pointer::send(&button, QEvent::MouseButtonRelease, inside, Qt::RightButton, Qt::NoButton);

    // A short press: released before the timer fires.
    Pointer::send(&button, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(timer->isActive());
    Pointer::send(&button, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    QVERIFY(!timer->isActive());
    QCOMPARE(held.size(), 0);
    // A short press gives a click and no hold.
    QCOMPARE(clicked.size(), 1);

    // A long press: the timer runs out while the button is down.
    Pointer::send(&button, QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    QVERIFY(timer->isActive());
    // Fires the timer's signal by hand, which spares the test the wait of 500 ms.
    QMetaObject::invokeMethod(timer, "timeout");
    QCOMPARE(held.size(), 1);
    QVERIFY(button.isDown());
    QCOMPARE(clicked.size(), 1);
    Pointer::send(&button, QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    // A hold does not use up the press: the release still gives a click, so a long press yields
    // one hold and one click.
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(held.size(), 1);
}

void WidgetKitTest::sliderValueFromTheMouse_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<int>("value");
    // The value is minimum + (rounded x - 6) / cell width, cut to a whole number and kept in the
    // range. At width 112 the track is 100 pixels for 100 values, so a cell is 1 pixel wide.
    QTest::newRow("first cell") << 112 << 0 << 99 << 6.0 << 0;
    // 55.6 rounds to 56, and 56 - 6 = 50; 55.4 rounds to 55 and gives 49.
    QTest::newRow("x rounds up") << 112 << 0 << 99 << 55.6 << 50;
    QTest::newRow("x rounds down") << 112 << 0 << 99 << 55.4 << 49;
    QTest::newRow("past the end") << 112 << 0 << 99 << 200.0 << 99;
    QTest::newRow("left margin") << 112 << 0 << 99 << 2.0 << 0;
    QTest::newRow("before the widget") << 112 << 0 << 99 << -30.0 << 0;
    // 50 values on 100 pixels make cells of 2: (9 - 6) / 2 is 1 when cut, and 10 + 1 = 11.
    QTest::newRow("offset range") << 112 << 10 << 59 << 9.0 << 11;
    // Three cells of 100 pixels: 205 - 6 = 199 is still in cell 1, and one pixel further begins
    // cell 2.
    QTest::newRow("wide cells") << 312 << 0 << 2 << 205.0 << 1;
    QTest::newRow("last wide cell") << 312 << 0 << 2 << 206.0 << 2;
    // At width 12 the margins leave no track and a cell has no width. The track's start then gives
    // the minimum and a point past it the maximum.
    QTest::newRow("no track, at its start") << 12 << 0 << 5 << 6.0 << 0;
    QTest::newRow("no track, past it") << 12 << 0 << 5 << 7.0 << 5;
}

void WidgetKitTest::sliderValueFromTheMouse()
{
    QFETCH(int, width);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(qreal, x);
    QFETCH(int, value);
    HorizontalSlider slider(QImage(), nullptr);
    slider.resize(width, 20);
    slider.setRange(minimum, maximum);
    QSignalSpy changed(&slider, &HorizontalSlider::valueChanged);
    Pointer::send(&slider, QEvent::MouseButtonPress, QPointF(x, 5), Qt::LeftButton, Qt::LeftButton);
    // One press sends the signal once, even where the value stays at 0 as in the first row.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), value);
    QCOMPARE(slider.value(), value);
}

void WidgetKitTest::sliderSignalsEveryPressMoveAndRelease()
{
    HorizontalSlider slider(QImage(), nullptr);
    slider.resize(112, 20);
    slider.setRange(0, 99);
    // The cell width: (112 - 12) / 100 values.
    QCOMPARE(slider.strip(), 1.0);
    QSignalSpy changed(&slider, &HorizontalSlider::valueChanged);
    Pointer::send(&slider, QEvent::MouseButtonPress, QPointF(30, 5), Qt::LeftButton, Qt::LeftButton);
    // A move reports no button of its own, just the left one still held. 30.2 rounds to 30 again,
    // yet the unchanged 24 is signalled a second time.
    Pointer::send(&slider, QEvent::MouseMove, QPointF(30.2, 5), Qt::NoButton, Qt::LeftButton);
    Pointer::send(&slider, QEvent::MouseMove, QPointF(40, 5), Qt::NoButton, Qt::LeftButton);
    Pointer::send(&slider, QEvent::MouseButtonRelease, QPointF(40, 5), Qt::LeftButton, Qt::NoButton);
    QList<int> values;
    for (const QList<QVariant>& call : changed)
        values.append(call.at(0).toInt());
    QCOMPARE(values, (QList<int> { 24, 24, 34, 34 }));
    slider.setValue(7);
    // Setting the value from code sends no signal; the count stays at the four mouse events.
    QCOMPARE(changed.size(), 4);
}

void WidgetKitTest::sliderHandlePlacement_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("handleWidth");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("left");
    // Centring on the first cell would put the handle's left edge before the margin, so it stops
    // at 6.
    QTest::newRow("below the left limit") << 300 << 22 << 0 << 6;
    // 139 puts the middle of a 22-pixel handle at 150, the middle of the slider.
    QTest::newRow("centred on its cell") << 300 << 22 << 50 << 139;
    // The right limit is 300 - 6 - 22 = 272, and for the 96-pixel handle below 300 - 6 - 96 = 198.
    QTest::newRow("stored beyond the range") << 300 << 22 << 150 << 272;
    QTest::newRow("default handle at the end") << 300 << 96 << 100 << 198;
    // The right limit would be 100 - 6 - 96 = -2, left of the left limit; the left limit wins.
    QTest::newRow("wider handle than track") << 100 << 96 << 50 << 6;
}

void WidgetKitTest::sliderHandlePlacement()
{
    QFETCH(int, width);
    QFETCH(int, handleWidth);
    QFETCH(int, value);
    QFETCH(int, left);
    QImage handle(10, 10, QImage::Format_RGB32);
    handle.fill(Qt::green);
    HorizontalSlider slider(handle, nullptr);
    slider.resize(width, 20);
    // 96 is the default, so those rows leave the setter out and test the default itself.
    if (handleWidth != 96)
        slider.setHandleWidth(handleWidth);
    slider.setValue(value);
    // The value is stored as given, even 150 in the third row; just the handle's place is limited.
    QCOMPARE(slider.value(), value);
    QCOMPARE(slider.handlePosition(), left);
    const QImage painted = slider.grab().toImage();
    QCOMPARE(painted.pixel(left, 5) & 0xFFFFFF, QRgb(0x00FF00));
    // The pixel to the left must not be green, which pins the handle's edge to exactly this
    // column.
    QVERIFY((painted.pixel(left - 1, 5) & 0xFFFFFF) != QRgb(0x00FF00));
}

void WidgetKitTest::sliderPaintsOnlyOnChange()
{
    PaintCount counter;
    HorizontalSlider slider(QImage(), nullptr);
    slider.resize(112, 20);
    slider.setRange(0, 99);
    slider.show();
    QVERIFY(QTest::qWaitForWindowExposed(&slider));
    slider.setValue(40);
    // The filter goes in after the window is exposed and the value is 40, so the first paints are
    // not counted.
    slider.installEventFilter(&counter);
    slider.setValue(40);
    QCOMPARE(counter.paints, 0);
    slider.setValue(41);
    // Counted with no event loop in between, so the paint has to happen inside setValue; one
    // merely scheduled would still count 0 here.
    QCOMPARE(counter.paints, 1);
}

QTEST_MAIN(WidgetKitTest)
#include "tst_widgetkit.moc"
