#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// Chooses the compiled-in catalogue from the system locale's name, and Qt's own catalogue of the
// same language so that the standard dialogs speak it too.
class Translation
{
public:
    // The catalogue file in ":/translations" for a locale name; "VZR5L.qm" for every other name.
    static QString catalogueFor(const QString& localeName);
    // Qt's own catalogue ("qtbase_fr", ...) for a locale of the table; empty for every other name.
    static QString qtCatalogueFor(const QString& localeName);
    // Loads the catalogue for localeName into translator (a failed load leaves it empty) and
    // installs it on the application in every case. For a locale of the table, Qt's own catalogue
    // from Qt's translations folder goes into qtTranslator, installed beneath ours when it loads.
    static void install(QCoreApplication& application, QTranslator& translator, QTranslator& qtTranslator,
        const QString& localeName);
};
