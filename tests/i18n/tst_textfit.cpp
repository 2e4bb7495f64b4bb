#include "FakeCamera.h"
#include "tests/support/LiveSourceTestHook.h"
#include "tools/SettingsToolWindow.h"
#include "tools/ToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTranslator>
#include <QtTest>

namespace {

// Room left of the text on either side, so that it never touches an edge of its button.
constexpr int margin = 2;

// Every text on a skinned button of the window wider than the button leaves room for.
QStringList buttonOverflows(const QWidget* window)
{
    QStringList faults;
    for (const ImageButton* button : window->findChildren<ImageButton*>()) {
        if (button->text().isEmpty())
            continue;
        const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
        const int room = button->textArea().width();
        if (textWidth > room - 2 * margin)
            faults
                << QStringLiteral("%1: %2 px in a %3 px button").arg(button->text()).arg(textWidth).arg(room);
    }
    return faults;
}

// Every label text running into the next control on its right, or the window's edge, along the line
// its text is drawn on (a label shown without a size of its own takes its text's).
QStringList labelOverflows(const QWidget* window)
{
    QStringList faults;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty() || !label->isVisibleTo(window))
            continue;
        const QFontMetrics metrics = label->fontMetrics();
        const QRect text = label->contentsRect().translated(label->pos());
        const int top = text.top() + (text.height() - metrics.height()) / 2;
        const int bottom = top + metrics.ascent();
        int limit = label->parentWidget()->width();
        for (const QObject* child : label->parentWidget()->children()) {
            const QWidget* sibling = qobject_cast<const QWidget*>(child);
            if (!sibling || sibling == label || !sibling->isVisibleTo(window))
                continue;
            const QRect box = sibling->geometry();
            if (box.left() > text.left() && box.top() < bottom && box.bottom() >= top)
                limit = qMin(limit, box.left());
        }
        const int textWidth = metrics.horizontalAdvance(label->text());
        if (textWidth > limit - text.left() - margin)
            faults << QStringLiteral("%1: %2 px in %3 px")
                          .arg(label->text())
                          .arg(textWidth)
                          .arg(limit - text.left());
    }
    return faults;
}

// Every read-only field whose text runs past its edge, or that shortens a text without its tooltip
// giving it whole.
QStringList fieldOverflows(const QWidget* window)
{
    QStringList faults;
    for (const QLineEdit* field : window->findChildren<QLineEdit*>()) {
        if (!field->isReadOnly() || !field->isVisibleTo(window))
            continue;
        const int textWidth = field->fontMetrics().horizontalAdvance(field->text());
        if (textWidth > field->width() - 2 * margin)
            faults << QStringLiteral("%1: %2 px in a %3 px field")
                          .arg(field->text())
                          .arg(textWidth)
                          .arg(field->width());
        if (field->text().contains(QChar(0x2026)) && field->toolTip().isEmpty())
            faults << QStringLiteral("%1: shortened without a tooltip").arg(field->text());
    }
    return faults;
}

// Every item of a fixed drop-down list wider than the list's text field.
QStringList listOverflows(const QWidget* window)
{
    QStringList faults;
    for (const QComboBox* list : window->findChildren<QComboBox*>()) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        option.editable = list->isEditable();
        const int room
            = list->style()
                  ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
                  .width();
        for (int i = 0; i < list->count(); ++i) {
            const int textWidth = list->fontMetrics().horizontalAdvance(list->itemText(i));
            if (textWidth > room - margin)
                faults
                    << QStringLiteral("%1: %2 px in %3 px").arg(list->itemText(i)).arg(textWidth).arg(room);
        }
    }
    return faults;
}

} // namespace

// With each catalogue, every translated text fits the room that the fixed layout gives it.
class TextFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void windows_data() { languages(); }
    void windows();
    void settingsWithCamera_data() { languages(); }
    void settingsWithCamera();
    void presentationRow_data() { languages(); }
    void presentationRow();
    void zoomText_data() { languages(); }
    void zoomText();
    void cleanup();

private:
    void languages();
    void load();
    QTranslator translator;
};

void TextFitTest::initTestCase()
{
    // Buttons without a font of their own take the desktop's: here the default of Qt's X11
    // platform, since the offscreen platform's own is larger than any desktop's.
    QApplication::setFont(QFont(QStringLiteral("Sans Serif"), 9));
}

void TextFitTest::languages()
{
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("en") << QString();
    for (const char* name : { "zh-tw", "fr", "ja", "de", "es", "ru" })
        QTest::newRow(name) << QStringLiteral("VZR5L_%1.qm").arg(QLatin1String(name));
}

void TextFitTest::load()
{
    QFETCH(QString, catalogue);
    if (catalogue.isEmpty())
        return;
    QVERIFY(translator.load(catalogue, QStringLiteral(":/translations")));
    QCoreApplication::installTranslator(&translator);
}

void TextFitTest::cleanup()
{
    QCoreApplication::removeTranslator(&translator);
}

void TextFitTest::windows()
{
    load();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QStringList faults = buttonOverflows(&window);

    // Each popup as the main window's command opens it, so that titles and rows are the real ones.
    for (const char* command :
        { "lineHold", "rectangleHold", "freehandHold", "circleHold", "arrowHold", "triangleHold", "eraseHold",
            "textHold", "fillBackgroundHold", "maskHold", "effectHold", "settings", "About" }) {
        QVERIFY(QMetaObject::invokeMethod(&window, command));
        ToolWindow* popup = nullptr;
        for (ToolWindow* candidate : window.findChildren<ToolWindow*>()) {
            if (candidate->isVisible())
                popup = candidate;
        }
        QVERIFY2(popup, command);
        QVERIFY(QTest::qWaitForWindowExposed(popup));
        QStringList found = buttonOverflows(popup) + labelOverflows(popup);
        if (qobject_cast<SettingsToolWindow*>(popup))
            found += listOverflows(popup) + fieldOverflows(popup);
        for (const QString& fault : found)
            faults << QLatin1String(command) + QStringLiteral(": ") + fault;
    }

    // The list of keys, as F1 shows it over the canvas.
    QTest::keyClick(&window, Qt::Key_F1);
    auto* overlay = window.findChild<QWidget*>(QStringLiteral("shortcutOverlay"));
    QVERIFY(overlay && overlay->isVisible());
    const QRect panel = overlay->findChild<QWidget*>(QStringLiteral("shortcutPanel"))->geometry();
    if (!overlay->rect().contains(panel))
        faults << QStringLiteral("key list: %1 x %2 panel in a %3 x %4 canvas")
                      .arg(panel.width())
                      .arg(panel.height())
                      .arg(overlay->width())
                      .arg(overlay->height());
    for (const QString& fault : labelOverflows(overlay))
        faults << QStringLiteral("key list: ") + fault;
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The rows a camera with several cameras beside it and every picture control adds.
void TextFitTest::settingsWithCamera()
{
    load();
    FakeCamera::reset();
    FakeCamera::setModel(FakeCamera::webcam(FakeCamera::Format::Mjpeg));
    FakeCamera::addCamera(FakeCamera::webcam(FakeCamera::Format::Mjpeg, QString(), QStringLiteral("B")));
    FakeCamera::plug();
    FakeCamera::plug(1);
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TestClock clock;
    LiveSource* live = window.liveSource();
    LiveSourceTestHook::takeOver(*live);
    QSignalSpy read(live, &LiveSource::pictureControlsChanged);
    LiveSourceTestHook::settle(*live, clock);
    QVERIFY(read.wait(5000));
    QVERIFY(QMetaObject::invokeMethod(&window, "settings"));
    SettingsToolWindow* popup = window.findChild<SettingsToolWindow*>();
    QVERIFY(popup);
    QVERIFY(QTest::qWaitForWindowExposed(popup));
    QVERIFY(popup->height() > 280); // the picture rows are there
    const QStringList faults = buttonOverflows(popup) + labelOverflows(popup) + listOverflows(popup);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    FakeCamera::reset();
}

// The settings window shows this row only with a second screen, which the test has not: the
// label across the window above a list of the window's width, as the window places them.
void TextFitTest::presentationRow()
{
    load();
    QWidget popup;
    popup.setStyleSheet(QStringLiteral("QLabel { font-family: Arial; font-size: 14px; }"));
    popup.resize(QImage(QStringLiteral(":/icons/Background/POP_BK_SETTING_MULTILANG.png")).width(), 60);
    auto* label
        = new QLabel(QCoreApplication::translate("SettingsToolWindow", "Presentation screen"), &popup);
    label->move(8, 0);
    auto* list = new QComboBox(&popup);
    list->setGeometry(100, 21, 164, 26);
    list->addItems({ QCoreApplication::translate("SettingsToolWindow", "This screen"),
        QCoreApplication::translate("SettingsToolWindow", "The other screen") });
    popup.show();
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    const QStringList faults = labelOverflows(&popup) + listOverflows(&popup);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TextFitTest::zoomText()
{
    // The display centres it right of the zoom symbol's first 38 pixels; even the English text is
    // wider than that, so no translation may be wider than the English one.
    load();
    const QFontMetrics metrics(QFont(QStringLiteral("Arial"), 11));
    const int room = qMax(QImage(QStringLiteral(":/icons/OSD/OSD_ZOOM_IN.png")).width() - 38,
        metrics.horizontalAdvance(QStringLiteral("Best fit")));
    const QString text = QCoreApplication::translate("OSDProcessor", "Best fit");
    QVERIFY2(metrics.horizontalAdvance(text) <= room,
        qPrintable(
            QStringLiteral("%1: %2 px in %3 px").arg(text).arg(metrics.horizontalAdvance(text)).arg(room)));
}

QTEST_MAIN(TextFitTest)
#include "tst_textfit.moc"
