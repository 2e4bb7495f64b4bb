#pragma once

#include <QDir>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

class ICaptureCB;

// The producer of Photograph mode: the sorted image files of one folder, the one on show, and a
// slide show on a timer. GUI thread only.
class PhotographSource : public QObject
{
    Q_OBJECT

public:
    // Photographs reach the sink reduced to fit within this size: the canvas re-presents its frame
    // every 40 ms, which a full-size phone photograph would turn into a freeze.
    static constexpr QSize largestPicture { 3840, 2160 };
    // Declared sizes above this are refused undecoded, like a broken file.
    static constexpr qint64 maximumPixels = 256 * 1000 * 1000;

    PhotographSource(ICaptureCB* sink, QObject* parent);

    bool setDirectory(QDir folder, QString fileName);
    int photographCount() const;
    void setPlayInterval(int milliseconds);
    QStringList fileNameList() const;

    // The picture at `path`, reduced smoothly (aspect ratio kept) to fit within `bound` when it is
    // larger, decoded at the reduced size where the format allows, or taken from the photograph's
    // embedded Exif thumbnail when that is large enough. Null when the file cannot be decoded or
    // declares more than maximumPixels.
    static QImage loadPicture(const QString& path, const QSize& bound);

signals:
    void photographChanged(int id);
    void playDone();
    // A folder has been opened: its list is new and nothing is selected in it yet.
    void folderOpened();

public slots:
    void selectPhotograph(int id);
    void pauseCapture();
    void resumeCapture();
    void play();
    void stop();
    void previous();
    void next();

private slots:
    void nextPhotograph();

private:
    int playInterval = 1000;
    int current = 0;
    QTimer slideTimer;
    QStringList fileList;
    QDir folder;
    bool hasFolder = false;
    QString chosenFile;
    ICaptureCB* sink;
};
