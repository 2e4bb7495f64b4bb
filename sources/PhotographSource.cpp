#include "sources/PhotographSource.h"

#include "sources/ExifThumbnail.h"
#include "sources/ICaptureCB.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>

namespace {

// The camera's own small copy of the photograph stands in for it when it is large enough: decoding
// it skips the entropy decoding of the whole photograph, which even a reduced-size decode must do.
// Like the photograph itself it is shown as stored, without the Exif orientation.
QImage embeddedThumbnail(const QString& path, QSize pictureSize, QSize reduced)
{
    QByteArray bytes = ExifThumbnail::read(path);
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    const QSize size = reader.size();
    // A letterboxed copy would not show the photograph as the canvas does; one larger than the
    // photograph is no thumbnail.
    const QSize expected = pictureSize.scaled(size, Qt::KeepAspectRatio);
    if (!size.isValid() || size.width() < reduced.width() || size.height() < reduced.height()
        || size.width() > pictureSize.width() || size.height() > pictureSize.height()
        || std::abs(expected.width() - size.width()) > 1 || std::abs(expected.height() - size.height()) > 1)
        return QImage();
    const QImage image = reader.read();
    if (image.isNull())
        return QImage();
    return image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// A file may decode to more than it declares (a GIF whose screen is larger than its first image):
// refuse what is still too large, and bring the rest within the bound.
QImage fitWithin(const QImage& picture, const QSize& bound, qint64 pixelLimit)
{
    if (qint64(picture.width()) * picture.height() > pixelLimit)
        return QImage();
    if (picture.width() > bound.width() || picture.height() > bound.height())
        return picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

} // namespace

PhotographSource::PhotographSource(ICaptureCB* sink, QObject* parent)
    : QObject(parent)
    , slideTimer(this)
    , sink(sink)
{
    slideTimer.setObjectName(QStringLiteral("slideTimer"));
    connect(&slideTimer, &QTimer::timeout, this, &PhotographSource::nextPhotograph);
}

bool PhotographSource::setDirectory(QDir folder, QString fileName)
{
    // A QDir may hold an earlier listing of the folder.
    folder.refresh();
    const QStringList names
        = folder.entryList({ QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                               QStringLiteral("*.png"), QStringLiteral("*.gif") },
            QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
    const int found = names.indexOf(fileName);
    if (found < 0)
        return false;
    slideTimer.stop();
    hasFolder = true;
    this->folder = folder;
    chosenFile = fileName;
    fileList = names;
    emit folderOpened();
    selectPhotograph(found);
    return true;
}

int PhotographSource::photographCount() const
{
    return fileList.size();
}

void PhotographSource::setPlayInterval(int milliseconds)
{
    playInterval = milliseconds;
}

QStringList PhotographSource::fileNameList() const
{
    QStringList paths;
    paths.reserve(fileList.size());
    for (const QString& name : fileList)
        paths.append(folder.filePath(name));
    return paths;
}

QImage PhotographSource::loadPicture(const QString& path, const QSize& bound)
{
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maximumPixels)
        return QImage();
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return fitWithin(reader.read(), bound, maximumPixels);
    const QSize reduced = size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage embedded = embeddedThumbnail(path, size, reduced);
    if (!embedded.isNull())
        return embedded;
    reader.setScaledSize(reduced);
    return fitWithin(reader.read(), bound, maximumPixels);
}

void PhotographSource::selectPhotograph(int id)
{
    if (id < 0 || id >= fileList.size())
        return;
    current = id;
    sink->imageCaptured(loadPicture(folder.filePath(fileList.at(id)), largestPicture));
    emit photographChanged(id);
}

void PhotographSource::pauseCapture()
{
    sink->stopAutoRefresh();
}

void PhotographSource::resumeCapture()
{
    if (hasFolder && folder.exists())
        setDirectory(folder, chosenFile);
    sink->startAutoRefresh();
}

void PhotographSource::play()
{
    slideTimer.setInterval(playInterval);
    slideTimer.start();
}

void PhotographSource::stop()
{
    slideTimer.stop();
    emit playDone();
}

void PhotographSource::previous()
{
    slideTimer.stop();
    selectPhotograph(std::max(current - 1, 0));
}

void PhotographSource::next()
{
    slideTimer.stop();
    selectPhotograph(std::min(current + 1, int(fileList.size()) - 1));
}

void PhotographSource::nextPhotograph()
{
    if (fileList.isEmpty())
        return;
    current = (current + 1) % fileList.size();
    selectPhotograph(current);
}
