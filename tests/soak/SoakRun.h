#pragma once

#include "MemorySampler.h"
#include "MovieProbe.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QVector>

#include <memory>
#include <vector>

class CountingSink;
class FilmSource;
class ImageCanvas;
class LiveSource;
class PhotographSource;

// Every mode at once for a long time, as a presenter would leave the program running: the simulated
// camera into an annotated live canvas with changing effects, recorded in cycles; a film played over
// and over; a slide show. Samples memory and frame counts, checks every movie twice (as stopped,
// and once rewritten) and judges the memory trend after the warm-up.
class SoakRun : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        double seconds = 3600;
        int restartSeconds = 300;
        int sampleSeconds = 10;
        int warmupSeconds = -1; // -1: the first recording cycle
        QSize size { 1920, 1080 };
        // The heap in use is the leak detector. The resident set also follows the allocator as it
        // settles on its high-water mark over the first recordings (measured at about 80 MB/h with a
        // restart every two minutes, bounded over longer runs); its limit catches growth beyond that.
        double heapLimitMbPerHour = 8;
        double rssLimitMbPerHour = 128;
        QString film;
        QString folder; // movies stay here; empty: a temporary folder, each movie deleted once checked
        bool smoke = false; // a short run on a busy machine: no verdicts on drops or frame rates
    };

    explicit SoakRun(const Options& options, QObject* parent = nullptr);
    ~SoakRun() override;

    // Sets everything up and starts; false, with the reason printed, when that fails.
    bool start();

signals:
    void finished(int exitStatus);

private:
    struct Feed
    {
        QString name;
        CountingSink* sink = nullptr;
        int framesAtBegin = 0;
        int framesAtSample = 0;
        double lastProgressS = 0;
        bool stalled = false;
    };
    struct Movie
    {
        QString path;
        double startS = 0;
        double spanS = 0;
        int framesAtStart = 0; // the live canvas's count when the recording started
        int shown = 0; // frames the live canvas got while it recorded
        int dropped = 0;
        QString failure;
        MovieProbe stopped;
        MovieProbe rewritten;
        bool rewriteChecked = false;
        QStringList faults;
    };

    double now() const;
    void print(const QString& line);
    bool waitForCamera();
    void begin();
    void startRecording();
    void stopRecording();
    void checkRewrites(bool all);
    QStringList judge(const Movie& movie, const MovieProbe& seen) const;
    void sample();
    void stroke();
    void changeEffects();
    void followFilm();
    void finish();
    int report();
    void paintBase(ImageCanvas* canvas);
    bool writePictures();

    const Options options;
    // Until the first restart by default, when the samples before it are known to be over.
    double warmupEndS;
    QTemporaryDir scratch;
    QString movieFolder;
    QElapsedTimer clock;
    QTimer readTimer;
    QTimer sampleTimer;
    QTimer restartTimer;
    QTimer endTimer;

    std::vector<std::unique_ptr<ImageCanvas>> canvases; // live, film, photograph
    std::vector<std::unique_ptr<CountingSink>> sinks;
    std::unique_ptr<LiveSource> live;
    std::unique_ptr<FilmSource> film;
    std::unique_ptr<PhotographSource> photographs;

    QVector<Feed> feeds;
    MemorySampler memory;
    QVector<MemorySampler::Sample> samples;
    std::vector<Movie> movies;
    bool recording = false;
    int slides = 0;
    int filmLoops = 0;
    int filmStillTicks = 0;
    int filmLastPosition = -1;
    int strokes = 0;
    double cpuAtStart = 0;
    QStringList setupFaults;
};
