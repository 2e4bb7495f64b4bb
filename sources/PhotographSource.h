#pragma once

#include <QDir>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QTimer>

#include <atomic>

class ICaptureCB;

// The producer of Photograph mode: the sorted image files of one folder, the one on show, and a
// slide show on a timer. Every operation runs on the GUI thread; the pictures are decoded on a
// thread of the source's own, one at a time, and reach the sink on the GUI thread, a picture that
// a later choice replaced not at all. The destructor waits for the decoding picture.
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
    ~PhotographSource() override;

    bool setDirectory(QDir folder, QString fileName);
    int photographCount() const;
    void setPlayInterval(int milliseconds);
    QStringList fileNameList() const;

    // The picture at `path`, reduced smoothly (aspect ratio kept) to fit within `bound` when it is
    // larger, decoded at the reduced size where the format allows, or taken from the photograph's
    // embedded Exif thumbnail when that is large enough, and turned upright by its Exif
    // orientation. Null when the file cannot be decoded or declares more than maximumPixels.
    // Safe on any thread.
    static QImage loadPicture(const QString& path, const QSize& bound);

signals:
    void photographChanged(int id);
    void playDone();
    // A folder has been opened: its list is new and nothing is selected in it yet.
    void folderOpened();
    // A picture has been decoding for a while (true), or the wait is over (false).
    void busyChanged(bool busy);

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
    void load(const QString& path);
    void loaded(quint64 serial, const QImage& picture, const QString& path);
    void setBusy(bool on);

    int playInterval = 1000;
    int current = 0;
    QTimer slideTimer;
    QStringList fileList;
    QDir folder;
    bool hasFolder = false;
    QString chosenFile;
    ICaptureCB* sink;
    // Pictures are decoded in queued calls to the context, which lives on the thread and goes with it.
    QThread decodeThread;
    QObject* decodeContext;
    quint64 loadSerial = 0; // of the latest picture asked for
    std::atomic<quint64> wantedSerial { 0 }; // the same, for the decoding thread
    QTimer busyTimer;
    bool busy = false;
};
