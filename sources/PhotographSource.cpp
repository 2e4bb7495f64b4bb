#include "sources/PhotographSource.h"

#include "sources/ICaptureCB.h"

#include <QImageReader>

#include <algorithm>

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
    if (size.width() > bound.width() || size.height() > bound.height())
        reader.setScaledSize(size.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage picture = reader.read();
    // A file may decode to more than it declares: a GIF's screen is larger than its first image.
    if (qint64(picture.width()) * picture.height() > maximumPixels)
        return QImage();
    if (picture.width() > bound.width() || picture.height() > bound.height())
        picture = picture.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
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
