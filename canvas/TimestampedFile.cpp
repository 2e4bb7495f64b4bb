/*
 * Builds file names from a time stamp and finds the first one a folder has not used, either by
 * looking for it or by creating the file outright.
 */
#include "canvas/TimestampedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace TimestampedFile {

QString name(const QDateTime& time, int n, const QString& suffix)
{
    const QString stamp = time.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss"));
    return n == 1 ? QStringLiteral("%1.%2").arg(stamp, suffix)
                  : QStringLiteral("%1_%2.%3").arg(stamp, QString::number(n), suffix);
}

QString firstFreePath(const QString& folder, const QDateTime& time, const QString& suffix)
{
    const QDir dir(folder);
    QString path = dir.filePath(name(time, 1, suffix));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = dir.filePath(name(time, n, suffix));
    return path;
}

bool createFirstFree(QFile& file, const QString& folder, const QDateTime& time, const QString& suffix)
{
    const QDir dir(folder);
    for (int n = 1;; ++n) {
        file.setFileName(dir.filePath(name(time, n, suffix)));
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        // The file being there means the name is taken, so the next number is tried; its absence
        // means the folder refuses, and counting on would never end.
        if (!file.exists())
            return false;
    }
}

} // namespace TimestampedFile
