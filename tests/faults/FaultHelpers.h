#pragma once

#include "tests/support/MovieReader.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>

#include <random>
#include <vector>

#include <unistd.h>

// The time of the last picture of a movie, or -1 when none decodes.
inline qint64 lastFrameUs(const QString& path)
{
    MovieReader movie(path);
    std::vector<DecodedFrame> frames;
    if (movie.isOpen())
        movie.decodeAll(&frames, nullptr);
    return frames.empty() ? -1 : frames.back().ptsUs;
}

// Pictures that do not compress, so that a movie of them grows fast.
inline QImage noise(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_RGB888);
    std::minstd_rand random(seed);
    for (int y = 0; y < size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < size.width() * 3; ++x)
            line[x] = uchar(random());
    }
    return image;
}

// A 2 MB tmpfs on a folder, filled up to the room asked for; unmounted when it goes. Mounting
// needs root: mount() says why it could not.
class SmallFileSystem
{
public:
    SmallFileSystem() = default;
    ~SmallFileSystem() { unmount(); }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    QString mount(const QString& folder, qint64 room)
    {
        if (::geteuid() != 0)
            return QStringLiteral("mounting a small file system needs root");
        if (!QDir().mkpath(folder)
            || QProcess::execute(QStringLiteral("mount"), { "-t", "tmpfs", "-o", "size=2m", "tmpfs", folder })
                != 0)
            return QStringLiteral("could not mount a tmpfs on %1").arg(folder);
        mounted = folder;
        QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly) || filler.write(QByteArray(2 * 1024 * 1024 - room, 'x')) <= 0)
            return QStringLiteral("could not fill %1").arg(folder);
        return QString();
    }
    void unmount()
    {
        if (!mounted.isEmpty())
            QProcess::execute(QStringLiteral("umount"), { mounted });
        mounted.clear();
    }

private:
    QString mounted;
};

// Takes away the right to write in a folder, as a user would with chmod: files already open for
// writing go on, new ones cannot be made. Permissions do not bind the superuser, who gets a
// read-only bind mount over the folder instead. apply() says why it could not.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder() = default;
    ~ReadOnlyFolder() { restore(); }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    QString apply(const QString& path)
    {
        folder = path;
        if (::geteuid() != 0) {
            mounted = false;
            return QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner)
                ? QString()
                : QStringLiteral("could not take write permission from %1").arg(path);
        }
        if (QProcess::execute(QStringLiteral("mount"), { "--bind", path, path }) != 0)
            return QStringLiteral("could not bind-mount %1").arg(path);
        mounted = true;
        if (QProcess::execute(QStringLiteral("mount"), { "-o", "remount,bind,ro", path }) != 0)
            return QStringLiteral("could not make %1 read-only").arg(path);
        return QString();
    }
    void restore()
    {
        if (folder.isEmpty())
            return;
        if (mounted)
            QProcess::execute(QStringLiteral("umount"), { folder });
        else
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        folder.clear();
    }

private:
    QString folder;
    bool mounted = false;
};
