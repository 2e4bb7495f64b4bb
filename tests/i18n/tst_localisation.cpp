#include "app/Translation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTranslator>
#include <QtTest>

// Each locale of the table brings its own catalogue and Qt's catalogue of the same language; every
// other locale, even one of the same language, stays English throughout.
class LocalisationTest : public QObject
{
    Q_OBJECT

private slots:
    void installForLocale_data();
    void installForLocale();
};

void LocalisationTest::installForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("live");
    QTest::addColumn<QString>("drawingBoard");
    QTest::addColumn<QString>("cancel");
    QTest::newRow("fr_FR") << "fr_FR"
                           << "En direct"
                           << "Tableau blanc"
                           << "Annuler";
    QTest::newRow("fr_CA") << "fr_CA"
                           << "Live"
                           << "Drawing Board"
                           << "Cancel";
    QTest::newRow("fr") << "fr"
                        << "Live"
                        << "Drawing Board"
                        << "Cancel";
    QTest::newRow("zh_TW") << "zh_TW" << QString::fromUtf8("即時影像") << QString::fromUtf8("畫板")
                           << QString::fromUtf8("取消");
    QTest::newRow("zh_CN") << "zh_CN"
                           << "Live"
                           << "Drawing Board"
                           << "Cancel";
    QTest::newRow("ja_JP") << "ja_JP" << QString::fromUtf8("ライブ") << QString::fromUtf8("描画ボード")
                           << QString::fromUtf8("キャンセル");
    QTest::newRow("de_DE") << "de_DE"
                           << "Livebild" << QString::fromUtf8("Zeichenfläche") << "Abbrechen";
    QTest::newRow("es_ES") << "es_ES"
                           << "En vivo"
                           << "Pizarra"
                           << "Cancelar";
    QTest::newRow("ru_RU") << "ru_RU" << QString::fromUtf8("Камера") << QString::fromUtf8("Доска")
                           << QString::fromUtf8("Отмена");
    QTest::newRow("en_US") << "en_US"
                           << "Live"
                           << "Drawing Board"
                           << "Cancel";
}

void LocalisationTest::installForLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, live);
    QFETCH(QString, drawingBoard);
    QFETCH(QString, cancel);
    QTranslator translator;
    QTranslator qtTranslator;
    Translation::install(*qApp, translator, qtTranslator, locale);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Live"), live);
    QCOMPARE(QCoreApplication::translate("MainWindow", "Drawing Board"), drawingBoard);

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
}

QTEST_MAIN(LocalisationTest)
#include "tst_localisation.moc"
