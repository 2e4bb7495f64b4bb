/*
 * Checks which catalogue file name Translation picks for a locale, and that the translated
 * catalogues are built in as Qt resources while the fallback name has none.
 */
#include "app/Translation.h"

#include <QFile>
#include <QTranslator>
#include <QtTest>

class TranslationTest : public QObject
{
    Q_OBJECT

private slots:
    void catalogueForLocale_data();
    void catalogueForLocale();
    void everyCatalogueIsCompiledIn();
};

void TranslationTest::catalogueForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("catalogue");
    QTest::newRow("zh_TW") << "zh_TW"
                           << "VZR5L_zh-tw.qm";
    QTest::newRow("fr_FR") << "fr_FR"
                           << "VZR5L_fr.qm";
    QTest::newRow("ja_JP") << "ja_JP"
                           << "VZR5L_ja.qm";
    QTest::newRow("de_DE") << "de_DE"
                           << "VZR5L_de.qm";
    QTest::newRow("es_ES") << "es_ES"
                           << "VZR5L_es.qm";
    QTest::newRow("ru_RU") << "ru_RU"
                           << "VZR5L_ru.qm";
    // The whole locale name has to match: another region, or the language alone, gets the fallback
    // even though a French catalogue exists.
    QTest::newRow("fr_CA") << "fr_CA"
                           << "VZR5L.qm";
    QTest::newRow("fr") << "fr"
                        << "VZR5L.qm";
    QTest::newRow("zh_CN") << "zh_CN"
                           << "VZR5L.qm";
    // The match is case-sensitive as well.
    QTest::newRow("lower case") << "fr_fr"
                                << "VZR5L.qm";
    QTest::newRow("en_US") << "en_US"
                           << "VZR5L.qm";
}

void TranslationTest::catalogueForLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, catalogue);
    QCOMPARE(Translation::catalogueFor(locale), catalogue);
}

void TranslationTest::everyCatalogueIsCompiledIn()
{
    // The name doubles as the failure message, so a missing catalogue is identified.
    for (const char* name : { "zh-tw", "fr", "ja", "de", "es", "ru" })
        QVERIFY2(QFile::exists(QStringLiteral(":/translations/VZR5L_%1.qm").arg(QLatin1String(name))), name);
    QVERIFY(!QFile::exists(QStringLiteral(":/translations/VZR5L.qm")));

    QTranslator fallback;
    QCoreApplication::instance();
    // load() also tries shortened forms of the name, so this shows that none of them finds a
    // catalogue by accident. Without one, the texts stay as written in the source.
    QVERIFY(
        !fallback.load(Translation::catalogueFor(QStringLiteral("en_US")), QStringLiteral(":/translations")));
}

QTEST_GUILESS_MAIN(TranslationTest)
#include "tst_translation.moc"
