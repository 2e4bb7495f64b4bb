// Time from starting the shipped program to its first painted frame on an X server: the window
// found viewable with the skin's fill colour beside the panel. Runs itself under xvfb-run when no
// display is set, and gives each start an empty home folder, so nothing of the user's is read.

#include "tests/ui/ProgramWindow.h"

#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

pid_t startProgram(const QByteArray& home)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.constData(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/.config").constData(), 1);
        setenv("XDG_RUNTIME_DIR", home.constData(), 1);
        execl(REVUZA_PROGRAM, REVUZA_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

void startToFirstPaint(benchmark::State& state)
{
    ProgramWindow window;
    if (!window.connected()) {
        state.SkipWithError("no X display");
        return;
    }
    const QRgb fill
        = QImage(QStringLiteral(":/icons/Background_Sub/VIDEO_FRAME_MID_MID.png")).pixel(0, 0) | 0xff000000u;
    for (auto _ : state) {
        QTemporaryDir home;
        QElapsedTimer clock;
        clock.start();
        const pid_t pid = startProgram(QFile::encodeName(home.path()));
        bool painted = false;
        while (!painted && clock.elapsed() < 10000) {
            painted = window.find(QStringLiteral("Diduvade Revuza")) && window.pixel(20, 300) == fill;
            if (!painted)
                QThread::usleep(500);
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!painted)
            state.SkipWithError("the window was not painted within 10 s");
        if (painted)
            window.requestClose();
        else
            kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Wait for the window to go, so that the next start is not found in its place.
        while (window.find(QStringLiteral("Diduvade Revuza")))
            QThread::usleep(1000);
    }
}

BENCHMARK(startToFirstPaint)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(15)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("DISPLAY")) {
        // 96 dpi as the tests' X server: at Xvfb's own 100 the program would scale itself by 1.04.
        std::vector<char*> arguments = { const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
            const_cast<char*>("-s"), const_cast<char*>("-screen 0 1600x1200x24 -dpi 96") };
        char self[PATH_MAX] = {};
        if (!realpath("/proc/self/exe", self))
            return 127;
        arguments.push_back(self);
        for (int i = 1; i < argc; ++i)
            arguments.push_back(argv[i]);
        arguments.push_back(nullptr);
        execvp("xvfb-run", arguments.data());
        return 127;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
