#include "app/Translation.h"

#include <QCoreApplication>
#include <QTranslator>

QString Translation::catalogueFor(const QString& localeName)
{
    static const struct {
        const char* locale;
        const char* catalogue;
    } table[] = {
        {"zh_TW", "VZR5L_zh-tw.qm"}, {"fr_FR", "VZR5L_fr.qm"}, {"ja_JP", "VZR5L_ja.qm"},
        {"de_DE", "VZR5L_de.qm"},    {"es_ES", "VZR5L_es.qm"}, {"ru_RU", "VZR5L_ru.qm"},
    };
    for (const auto& row : table) {
        if (localeName == QLatin1String(row.locale))
            return QString::fromLatin1(row.catalogue);
    }
    return QStringLiteral("VZR5L.qm");
}

void Translation::install(QCoreApplication& application, QTranslator& translator, const QString& localeName)
{
    translator.load(catalogueFor(localeName), QStringLiteral(":/translations"));
    application.installTranslator(&translator);
}
