#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

// A PulseAudio server of the caller's own, as desktops have one, playing to a sink of nowhere,
// while it lives; PULSE_SERVER names it meanwhile, so sound clients started after it use it.
// isRunning() is false when PulseAudio is not installed or did not start within five seconds.
class PrivateSoundServer
{
public:
    PrivateSoundServer()
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (server.isEmpty() || !dir.isValid())
            return;
        const QString socket = dir.filePath(QStringLiteral("native"));
        QFile script(dir.filePath(QStringLiteral("server.pa")));
        if (!script.open(QIODevice::WriteOnly))
            return;
        script.write(
            "load-module module-null-sink\nload-module module-native-protocol-unix auth-anonymous=1 socket="
            + QFile::encodeName(socket) + "\n");
        script.close();
        // Its cookie and runtime files stay in the folder, away from any real session's.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : { "HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME" })
            environment.insert(QString::fromLatin1(name), dir.path());
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(server,
            { QStringLiteral("--daemonize=no"), QStringLiteral("--use-pid-file=no"),
                QStringLiteral("--exit-idle-time=-1"), QStringLiteral("-n"), QStringLiteral("-F"),
                script.fileName(), QStringLiteral("--log-level=error") });
        if (!process.waitForStarted())
            return;
        const QDeadlineTimer deadline(5000);
        while (!QFile::exists(socket) && !deadline.hasExpired() && process.state() == QProcess::Running)
            QThread::msleep(10);
        running = QFile::exists(socket);
        if (running)
            qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(socket));
    }
    ~PrivateSoundServer()
    {
        qunsetenv("PULSE_SERVER");
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished();
        }
    }
    PrivateSoundServer(const PrivateSoundServer&) = delete;
    PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

    bool isRunning() const { return running; }

private:
    QTemporaryDir dir;
    QProcess process;
    bool running = false;
};
