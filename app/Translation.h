#pragma once

#include <QString>

class QCoreApplication;
class QTranslator;

// Chooses the compiled-in catalogue from the system locale's name.
class Translation
{
public:
    // The catalogue file in ":/translations" for a locale name; "VZR5L.qm" for every other name.
    static QString catalogueFor(const QString& localeName);
    // Loads the catalogue for localeName into translator (a failed load leaves it empty) and
    // installs it on the application in every case.
    static void install(QCoreApplication& application, QTranslator& translator, const QString& localeName);
};
