// A photograph and its thumbnail from any file: the input is written as a picture file and loaded
// as Photograph mode shows it and as the thumbnail strip draws it.
#include "sources/PhotographSource.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <unistd.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_photograph";
    static char* argv[] = { name, nullptr };
    static QGuiApplication app(argc, argv);
    static const QString path = QDir::temp().filePath(QStringLiteral("fuzz_photograph_%1").arg(getpid()));

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();

    const QImage photograph = PhotographSource::loadPicture(path, PhotographSource::largestPicture);
    if (photograph.width() > PhotographSource::largestPicture.width()
        || photograph.height() > PhotographSource::largestPicture.height())
        std::abort();
    const QSize thumbnailSize(56, 50);
    QImage thumbnail = PhotographSource::loadPicture(path, thumbnailSize);
    if (!thumbnail.isNull())
        thumbnail = thumbnail.scaled(thumbnailSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return 0;
}
