#include "sources/PhotographSource.h"

#include "sources/ExifThumbnail.h"
#include "sources/ICaptureCB.h"
#include "sources/NoticePicture.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QTransform>

#include <algorithm>
#include <cstdlib>

namespace {

// The camera's own small copy of the photograph stands in for it when it is large enough: decoding
// it skips the entropy decoding of the whole photograph, which even a reduced-size decode must do.
// It is stored as the photograph is, before the Exif orientation.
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

// The Exif orientation as the reader applies it to a photograph: mirror and flip, then a quarter
// turn clockwise.
QImage upright(const QImage& image, QImageIOHandler::Transformations turn)
{
    QImage result = image.mirrored(
        turn & QImageIOHandler::TransformationMirror, turn & QImageIOHandler::TransformationFlip);
    if (turn & QImageIOHandler::TransformationRotate90)
        result = result.transformed(QTransform().rotate(90));
    return result;
}

QStringList pictureNames(QDir folder)
{
    // A QDir may hold an earlier listing of the folder.
    folder.refresh();
    return folder.entryList({ QStringLiteral("*.bmp"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                QStringLiteral("*.png"), QStringLiteral("*.gif") },
        QDir::Files | QDir::Readable | QDir::NoDotAndDotDot, QDir::Name);
}

// After a time, the presenter sees that a large photograph is on its way.
constexpr int busyDelayMs = 300;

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
    // One picture at a time bounds the memory to one decoded photograph.
    decodeContext = new QObject;
    decodeContext->moveToThread(&decodeThread);
    connect(&decodeThread, &QThread::finished, decodeContext, &QObject::deleteLater);
    decodeThread.start();
    busyTimer.setSingleShot(true);
    busyTimer.setInterval(busyDelayMs);
    connect(&busyTimer, &QTimer::timeout, this, [this] { setBusy(true); });
}

PhotographSource::~PhotographSource()
{
    wantedSerial = 0;
    decodeThread.quit();
    decodeThread.wait();
}

bool PhotographSource::setDirectory(QDir folder, QString fileName)
{
    const QStringList names = pictureNames(folder);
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
    // A running show takes the new pace from now on.
    if (slideTimer.isActive())
        slideTimer.start(playInterval);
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
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maximumPixels)
        return QImage();
    // The reader reduces the picture as stored and turns it afterwards.
    const QImageIOHandler::Transformations turn = reader.transformation();
    const QSize storedBound = turn & QImageIOHandler::TransformationRotate90 ? bound.transposed() : bound;
    if (size.width() <= storedBound.width() && size.height() <= storedBound.height())
        return fitWithin(reader.read(), bound, maximumPixels);
    const QSize reduced = size.scaled(storedBound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    const QImage embedded = embeddedThumbnail(path, size, reduced);
    if (!embedded.isNull())
        return upright(embedded, turn);
    reader.setScaledSize(reduced);
    return fitWithin(reader.read(), bound, maximumPixels);
}

void PhotographSource::selectPhotograph(int id)
{
    if (id < 0 || id >= fileList.size())
        return;
    current = id;
    load(folder.filePath(fileList.at(id)));
    emit photographChanged(id);
}

void PhotographSource::load(const QString& path)
{
    const quint64 serial = ++loadSerial;
    wantedSerial = serial;
    if (!busy)
        busyTimer.start();
    QMetaObject::invokeMethod(
        decodeContext,
        [this, path, serial] {
            // A later choice replaced this one before it began.
            if (serial != wantedSerial)
                return;
            const QImage picture = loadPicture(path, largestPicture);
            QMetaObject::invokeMethod(
                this, [this, serial, picture, path] { loaded(serial, picture, path); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void PhotographSource::loaded(quint64 serial, const QImage& picture, const QString& path)
{
    if (serial != loadSerial)
        return;
    busyTimer.stop();
    setBusy(false);
    if (picture.isNull())
        sink->imageCaptured(
            NoticePicture::draw(tr("This picture cannot be shown."), QFileInfo(path).fileName()));
    else
        sink->imageCaptured(picture);
}

void PhotographSource::setBusy(bool on)
{
    if (busy == on)
        return;
    busy = on;
    emit busyChanged(on);
}

void PhotographSource::pauseCapture()
{
    sink->stopAutoRefresh();
}

void PhotographSource::resumeCapture()
{
    // The photograph left on show stays, and with it the canvas's view of it and a running show;
    // the folder is read again for pictures added or removed meanwhile.
    if (hasFolder && folder.exists()) {
        const QStringList names = pictureNames(folder);
        const int found = names.indexOf(fileList.value(current));
        if (found < 0) {
            setDirectory(folder, chosenFile);
        } else if (names != fileList) {
            fileList = names;
            current = found;
            emit folderOpened();
            emit photographChanged(found);
        }
    }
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
