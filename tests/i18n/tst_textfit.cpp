#include "ui/ImageButton.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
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
        if (textWidth > button->width() - 2 * margin)
            faults << QStringLiteral("%1: %2 px in a %3 px button")
                          .arg(button->text())
                          .arg(textWidth)
                          .arg(button->width());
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
    void mainWindow_data() { languages(); }
    void mainWindow();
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

void TextFitTest::mainWindow()
{
    load();
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList faults = buttonOverflows(&window);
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
