/*
 * Looks a locale name up in one table, which gives both the program's catalogue and Qt's, and
 * loads them into two translators. The application keeps only pointers to the translators, so the
 * caller must keep both alive while they are installed.
 */
#include "app/Translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// Names are compared whole, with no fallback to the language alone: "fr_FR" finds its row, while
// "fr_CA" matches none and gets VZR5L.qm and no Qt catalogue.
const struct
{
    const char* locale;
    const char* catalogue;
    const char* qtCatalogue;
} table[] = {
    { "zh_TW", "VZR5L_zh-tw.qm", "qtbase_zh_TW" },
    { "fr_FR", "VZR5L_fr.qm", "qtbase_fr" },
    { "ja_JP", "VZR5L_ja.qm", "qtbase_ja" },
    { "de_DE", "VZR5L_de.qm", "qtbase_de" },
    { "es_ES", "VZR5L_es.qm", "qtbase_es" },
    { "ru_RU", "VZR5L_ru.qm", "qtbase_ru" },
};

} // namespace

QString Translation::catalogueFor(const QString& localeName)
{
    for (const auto& row : table) {
        if (localeName == QLatin1String(row.locale))
            return QString::fromLatin1(row.catalogue);
    }
    return QStringLiteral("VZR5L.qm");
}

QString Translation::qtCatalogueFor(const QString& localeName)
{
    for (const auto& row : table) {
        if (localeName == QLatin1String(row.locale))
            return QString::fromLatin1(row.qtCatalogue);
    }
    return QString();
}

void Translation::install(QCoreApplication& application, QTranslator& translator, QTranslator& qtTranslator,
    const QString& localeName)
{
    // Installed first, so it is asked last: our own texts win over Qt's.
    const QString qtCatalogue = qtCatalogueFor(localeName);
    // The empty name is tested first, so a locale outside the table causes no load attempt.
    if (!qtCatalogue.isEmpty()
        && qtTranslator.load(qtCatalogue, QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        application.installTranslator(&qtTranslator);
    translator.load(catalogueFor(localeName), QStringLiteral(":/translations"));
    application.installTranslator(&translator);
}
