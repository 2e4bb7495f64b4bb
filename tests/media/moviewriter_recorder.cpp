// Records a test pattern into the movie named on the command line until it is killed, and reports
// on standard output how much media it has handed to the writer.
#include "media/MovieWriter.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QSize size(320, 240);
    MovieWriter writer(QString::fromLocal8Bit(argv[1]), size);
    if (!writer.startWriting())
        return 1;
    writer.startSession(0);
    std::vector<uchar> picture(size.width() * size.height() * 3);
    std::vector<qint16> sound(1470);
    for (qint64 frame = 0;; ++frame) {
        const qint64 ptsUs = frame * 1000000 / 30;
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
}
