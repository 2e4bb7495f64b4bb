// The settings store read from a corrupted file: the input becomes the store, then the settings
// are read as at start-up. The store is read once per process, so each case runs in a child.
#include "app/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// Getting through the reads is the whole test: no value is checked, and the printed line only puts
// each result to use.
void readSettings()
{
    const bool continuous = Config::snapshotMode() == ImageCanvas::SNAPSHOT_CONTINUOUS;
    const quint64 interval = Config::snapshotInterval();
    const QString paths = Config::snapshotPath() + Config::recordPath();
    const QSize sizes = Config::resolution() + Config::recordingResolution();
    std::printf("%d %llu %d %d %d\n", int(continuous), static_cast<unsigned long long>(interval),
        int(paths.size()), sizes.width(), Config::resolutionIndex() + Config::recordingResolutionIndex());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // These two names and the path built below must agree, since QSettings derives its file from
    // the organisation and application names.
    QCoreApplication::setOrganizationName(QStringLiteral("Norwick"));
    QCoreApplication::setApplicationName(QStringLiteral("Diduvade Revuza"));
    static const QString store = [] {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + QStringLiteral("/Norwick");
        QDir().mkpath(folder);
        return folder + QStringLiteral("/Diduvade Revuza.conf");
    }();
    QFile file(store);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    // Closing writes out what QFile still buffers, so the child finds the whole input on disk.
    file.close();

    // Output still buffered at the fork would be copied into the child and written twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        std::freopen("/dev/null", "w", stdout);
        readSettings();
        // _exit() flushes no stdio buffers, hence this call; it also skips the exit handlers the
        // child inherited from the fuzzer.
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    pid_t waited = -1;
    // A signal can interrupt waitpid() before the child ends; only that case is tried again.
    do
        waited = child < 0 ? -1 : waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child)
        std::abort();
    // A crash in the child ends it by a signal and other failures give a non-zero code. Aborting
    // here turns both into a crash of the fuzzing process, which then keeps the input.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "fuzz_settings: reading the store failed (status %d)\n", status);
        std::abort();
    }
    return 0;
}
