// Records a test pattern into the movie named on the command line until it is killed, and reports
// on standard output how much media it has handed to the writer. Given a number of seconds, it
// records that much, stops normally and kills itself as soon as the rewrite of the movie has begun
// writing, saying "rewriting" (or "rewritten" when it missed it).
#include "media/MovieRewriter.h"
#include "media/MovieWriter.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2 && argc != 3)
        return 2;
    const qint64 frames = argc == 3 ? QByteArray(argv[2]).toLongLong() * 30 : -1;
    const QSize size(320, 240);
    MovieWriter writer(QString::fromLocal8Bit(argv[1]), size);
    if (!writer.startWriting())
        return 1;
    writer.startSession(0);
    std::vector<uchar> picture(size.width() * size.height() * 3);
    std::vector<qint16> sound(1470);
    std::minstd_rand random;
    for (qint64 frame = 0; frame != frames; ++frame) {
        const qint64 ptsUs = frame * 1000000 / 30;
        // Noise makes a movie large enough that its rewrite takes a while.
        if (frames > 0)
            std::generate(picture.begin(), picture.end(), [&] { return uchar(random()); });
        else
            std::fill(picture.begin(), picture.end(), uchar(frame * 8));
        while (!writer.appendVideoFrame(picture.data(), size.width(), size.height(), size.width() * 3, ptsUs))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        while (!writer.appendAudio(sound.data(), int(sound.size()), ptsUs))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (frame % 30 == 29) {
            std::printf("%lld\n", static_cast<long long>(ptsUs));
            std::fflush(stdout);
        }
    }
    writer.finishWriting();
    const QByteArray part = QFile::encodeName(MovieRewriter::partName(writer.path()));
    struct stat info;
    while (::stat(part.constData(), &info) != 0 && MovieRewriter::instance().isPending(writer.path())) { }
    std::printf(MovieRewriter::instance().isPending(writer.path()) ? "rewriting\n" : "rewritten\n");
    std::fflush(stdout);
    ::kill(::getpid(), SIGKILL);
}
