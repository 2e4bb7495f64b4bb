// The soak run: every mode of the program at once for an hour (or as long as asked), with memory,
// frame counts and every recorded movie checked. scripts/soak.sh builds and starts it.
#include "SoakRun.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>

extern "C" {
#include <libavutil/log.h>
}

// The exit status is 2 when a value is refused, 1 when the run can't be set up, and otherwise
// whatever SoakRun::finished delivers.
int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while QApplication is constructed, so this has to come first.
    // A platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    av_log_set_level(AV_LOG_ERROR);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Runs every mode at once and checks memory and movies."));
    parser.addHelpOption();
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("Length of the run."),
        QStringLiteral("minutes"), QStringLiteral("60"));
    const QCommandLineOption restart(QStringLiteral("restart"),
        QStringLiteral("Seconds between recording restarts."), QStringLiteral("seconds"),
        QStringLiteral("300"));
    const QCommandLineOption sampleEvery(QStringLiteral("sample"), QStringLiteral("Seconds between samples."),
        QStringLiteral("seconds"), QStringLiteral("10"));
    const QCommandLineOption warmup(QStringLiteral("warmup"),
        QStringLiteral("Seconds of warm-up before memory is judged (default: the first recording)."),
        QStringLiteral("seconds"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Camera size."),
        QStringLiteral("WxH"), QStringLiteral("1920x1080"));
    const QCommandLineOption heapLimit(QStringLiteral("heap-limit"),
        QStringLiteral("Largest growth of the heap in use after the warm-up that counts as flat."),
        QStringLiteral("MB/h"), QStringLiteral("8"));
    const QCommandLineOption rssLimit(QStringLiteral("rss-limit"),
        QStringLiteral("Largest growth of the resident set after the warm-up that counts as flat."),
        QStringLiteral("MB/h"), QStringLiteral("128"));
    // REVUZA_TEST_DATA must be a string literal supplied by the build, because it is joined to the
    // file name at compile time.
    const QCommandLineOption film(QStringLiteral("film"), QStringLiteral("The film to play."),
        QStringLiteral("file"), QStringLiteral(REVUZA_TEST_DATA "/film_h264_tone.mp4"));
    const QCommandLineOption folder(QStringLiteral("keep-movies"),
        QStringLiteral("Record into this folder and keep the movies."), QStringLiteral("folder"));
    const QCommandLineOption smoke(QStringLiteral("smoke"),
        QStringLiteral("A short run on a busy machine: no drop or frame-rate verdicts."));
    parser.addOptions(
        { minutes, restart, sampleEvery, warmup, size, heapLimit, rssLimit, film, folder, smoke });
    // For --help or an unknown option, process() prints its text and ends the program itself, so
    // nothing below runs.
    parser.process(application);

    SoakRun::Options options;
    bool valid = true;
    // Only ever turns valid off, so a single test after all options are read covers every one of
    // them. Text that isn't a number clears ok, and "nan" fails the comparison with lowest.
    auto number = [&](const QCommandLineOption& option, double lowest) {
        bool ok = false;
        const double value = parser.value(option).toDouble(&ok);
        valid = valid && ok && value >= lowest;
        return value;
    };
    // The lowest accepted value, 0.05 minutes, makes a run of 3 seconds; the default of 60 makes
    // 3600.
    options.seconds = number(minutes, 0.05) * 60;
    // The limit is tested before int() cuts off the fraction: 2.9 becomes 2, while 1.9 is refused.
    options.restartSeconds = int(number(restart, 2));
    options.sampleSeconds = int(number(sampleEvery, 1));
    // This option has no default, and converting its empty value would count as invalid. Left out,
    // it keeps the -1 that stands for the first recording cycle.
    if (parser.isSet(warmup))
        options.warmupSeconds = int(number(warmup, 0));
    options.heapLimitMbPerHour = number(heapLimit, 0);
    options.rssLimitMbPerHour = number(rssLimit, 0);
    // value() gives an empty string for a missing part, which converts to 0. So "1920" ends as
    // 1920 by 0 and is refused, as is "1921x1080" for its odd width.
    const QStringList dimensions = parser.value(size).split(QLatin1Char('x'));
    options.size = QSize(dimensions.value(0).toInt(), dimensions.value(1).toInt());
    valid = valid && dimensions.size() == 2 && options.size.width() >= 64 && options.size.height() >= 64
        && options.size.width() % 2 == 0 && options.size.height() % 2 == 0;
    options.film = parser.value(film);
    options.folder = parser.value(folder);
    options.smoke = parser.isSet(smoke);
    if (!valid) {
        std::fputs("revuza_soak: a value is out of range; see --help\n", stderr);
        return 2;
    }

    SoakRun run(options);
    int status = 1;
    // The handler stores the status before quit() ends exec(), so the return below reads the
    // delivered value. The initial 1 makes any other way out of the event loop count as a failure.
    QObject::connect(&run, &SoakRun::finished, &application, [&](int exitStatus) {
        status = exitStatus;
        application.quit();
    });
    if (!run.start())
        return 1;
    application.exec();
    return status;
}
