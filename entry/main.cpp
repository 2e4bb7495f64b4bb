/*
 * Sets up the Qt application and its translations, runs the main window's event loop and finishes
 * the pending movie rewrites before returning the loop's exit code.
 */
#include "app/Translation.h"
#include "media/MovieRewriter.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[])
{
    // Every screen gets its true factor (125 %, 150 %, ...); the skin has 2x drawings for them.
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    // The attributes and the rounding policy take effect only when set before the application
    // object exists.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Norwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Diduvade Revuza"));
    QTranslator translator;
    QTranslator qtTranslator;
    Translation::install(application, translator, qtTranslator, QLocale::system().name());
    int result = 0;
    {
        // The inner scope destroys the window before the shutdown below, after which rewrite()
        // ignores new movies.
        MainWindow window;
        window.show();
        result = QApplication::exec();
    }
    MovieRewriter::instance().shutdown();
    return result;
}
