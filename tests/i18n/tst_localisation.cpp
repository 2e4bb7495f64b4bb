/*
 * Checks that Translation::install() gives the interface the right language for a locale.
 * installForLocale() runs a table of locale names and looks at two main window texts and a
 * standard message box button, so that the application's catalogue and Qt's are both covered.
 * settingsFolderLabel() takes the locale from the environment instead and reads two labels of a
 * real settings window. Each test owns its translators, and a QTranslator leaves the application
 * when destroyed, so no language carries over to the next row.
 */
#include "app/Translation.h"
#include "tools/SettingsToolWindow.h"
#include "ui/MainWindow.h"
#include "widgets/ImageButton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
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
    void settingsFolderLabel();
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
    // French without the region of the table, here and in the next row, must not pick up the fr_FR
    // catalogue.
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
    // Simplified Chinese gets English rather than the traditional characters of zh_TW.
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

    // Built after the installation, because the box takes its button texts when the buttons are
    // created. They come from Qt's catalogue, not the application's.
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    // The text can carry a shortcut mark, so "&Cancel" has to compare equal to "Cancel".
    QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
}

void LocalisationTest::settingsFolderLabel()
{
    // CTest runs this again under LC_ALL=ru_RU, ja_JP and de_DE: only the first two word the
    // recording folder's row apart from the recording resolution's.
    const QString locale = QLocale::system().name();
    struct
    {
        const char* locale;
        const char* resolutionRow;
        const char* folderRow;
    } const expected[] = {
        { "ru_RU", "Запись", "Видеозаписи" },
        { "ja_JP", "録画", "録画保存先" },
        { "de_DE", "Aufnahme", "Aufnahme" },
    };
    // A locale outside the table keeps this English text as the expectation for both rows.
    QString resolutionRow = QStringLiteral("Recording");
    QString folderRow = resolutionRow;
    for (const auto& row : expected) {
        if (locale == QLatin1String(row.locale)) {
            resolutionRow = QString::fromUtf8(row.resolutionRow);
            folderRow = QString::fromUtf8(row.folderRow);
        }
    }

    QTranslator translator;
    QTranslator qtTranslator;
    Translation::install(*qApp, translator, qtTranslator, locale);
    // The translators must be in place before the windows are built, so that texts set during
    // construction come out translated.
    MainWindow window;
    // The main window is the parent, so it has to be declared first: the settings window is then
    // destroyed before it and is not deleted a second time as its child.
    SettingsToolWindow settings(window.findChild<ImageButton*>(QStringLiteral("ICON_SETTING")), &window);
    QString shownResolutionRow;
    QString shownFolderRow;
    for (const QLabel* label : settings.findChildren<QLabel*>()) {
        // The labels are found by position, as their texts are what is being tested. If the layout
        // moves a row, its point here must follow; otherwise the shown text stays empty and the
        // comparison fails.
        if (label->pos() == QPoint(8, 72))
            shownResolutionRow = label->text();
        if (label->pos() == QPoint(8, 195))
            shownFolderRow = label->text();
    }
    QCOMPARE(shownResolutionRow, resolutionRow);
    QCOMPARE(shownFolderRow, folderRow);
}

// The tests create widgets, so they need the full QApplication that this macro sets up.
QTEST_MAIN(LocalisationTest)
#include "tst_localisation.moc"
