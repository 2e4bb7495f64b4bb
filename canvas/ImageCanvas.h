#pragma once

#include "canvas/AnnotationHistory.h"
#include "canvas/FrameProcessing.h"
#include "canvas/LayerTiles.h"
#include "media/Stopwatch.h"
#include "sources/ICaptureCB.h"

#include <QColor>
#include <QImage>
#include <QMutex>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWaitCondition>
#include <QWidget>

#include <atomic>

class OSDProcessor;
class QTextEdit;

// The widget every mode shows. Each delivered frame runs the whole pipeline (freeze, rotation,
// annotations, effect, zoom crop, mask, fit, snapshot) in the caller's thread under `mutex`, and the
// processed picture goes back into the caller's buffer. Members marked "written directly" are
// assigned by other classes on the GUI thread while they hold `mutex`.
class ImageCanvas : public QWidget, public ICaptureCB
{
    Q_OBJECT

public:
    enum MouseMode {
        MOUSE_HAND = 0,
        MOUSE_FREEHAND = 1,
        MOUSE_LINE = 2,
        MOUSE_ARROW = 3,
        MOUSE_RECTANGLE = 4,
        MOUSE_CIRCLE = 5,
        MOUSE_TRIANGLE = 6,
        MOUSE_ERASE = 7,
        MOUSE_CLIP = 8,
        MOUSE_TEXT = 9
    };
    // Stored as a plain integer in the settings, so any stored number must be a valid value.
    enum SnapshotMode : int { SNAPSHOT_SINGLE = 0, SNAPSHOT_CONTINUOUS = 1 };
    using EffectMode = FrameProcessing::EffectMode;
    static constexpr EffectMode EFFECT_COLOR = FrameProcessing::EFFECT_COLOR;
    static constexpr EffectMode EFFECT_BW = FrameProcessing::EFFECT_BW;
    static constexpr EffectMode EFFECT_NEGATIVE = FrameProcessing::EFFECT_NEGATIVE;
    static constexpr EffectMode EFFECT_MOSAIC = FrameProcessing::EFFECT_MOSAIC;
    using MaskMode = FrameProcessing::MaskMode;
    static constexpr MaskMode MASK_NONE = FrameProcessing::MASK_NONE;
    static constexpr MaskMode MASK_CIRCLE = FrameProcessing::MASK_CIRCLE;
    static constexpr MaskMode MASK_RECTANGLE = FrameProcessing::MASK_RECTANGLE;
    static constexpr MaskMode MASK_LEFT = FrameProcessing::MASK_LEFT;
    static constexpr MaskMode MASK_TOP = FrameProcessing::MASK_TOP;

    // What the canvas says over a picture that is not the camera's live one; the last three
    // dim it, since it is stale.
    enum class Notice { None, WaitingForCamera, CameraDisconnected, UnshowablePictures, RecordingSaved };
    Q_ENUM(Notice)
    // Said under the notice, or alone over the live picture.
    enum class RecordingNote { None, Resumed, NotResumed };
    Q_ENUM(RecordingNote)

    explicit ImageCanvas(QWidget* parent = nullptr);
    ~ImageCanvas() override;

    // ICaptureCB
    void imageCaptured(const QImage& image) override;
    void imageCaptured(void* data, int width, int height, bool flipVertical, bool hasAlpha) override;
    // The size the picture is shown at, in device pixels, while nothing needs every pixel: not
    // zoomed, frozen, painted over, drawn on, mosaicked, snapshotted or printed.
    QSize frameSize(const QSize& full) override;
    void scaledImageCaptured(const QImage& image, const QSize& fullSize) override;
    void startAutoRefresh() override;
    void stopAutoRefresh() override;
    // A held (frozen) picture, and one hidden from view, take a new frame as a repeat: only a
    // change over it is wanted.
    bool wantsFrame(bool repeat) override;

    void setDrawingBoardMode(bool on);
    void fillCanvas(const QColor& colour);
    QImage currentImage();

    // View geometry; zoom() and centerPoint() expect `mutex` held.
    void zoom(const QPointF& centre, int level);
    QPointF centerPoint() const;
    void zoomIn();
    void zoomOut();
    void zoomReset();
    double zoomScale() const;
    double minimumScale() const;
    void rotate();
    // Reflections of the shown picture, left-right and upside down; the annotations stay put.
    void mirror();
    void flip();
    // Black in place of the picture, in the window and in everything taken from it.
    void setBlank(bool on);
    int transformedWidth() const;
    int transformedHeight() const;
    int actualWidth() const;
    int actualHeight() const;
    void setViewport(int x, int y);
    // Moves the view by tenths of its width and height.
    void pan(int tenthsRight, int tenthsDown);
    // Widget positions to view-picture pixels and back, through the view as the widget shows it.
    QPoint transformMousePoint(QPoint p);
    QRectF clippingRect();

    // Annotation tools
    void setMouseMode(ImageCanvas::MouseMode mode);
    void clearPainting();
    // One annotation step back or forward; false when there is none.
    bool undo();
    bool redo();
    // Written only under `mutex`.
    AnnotationHistory history;

    // Text
    void endTextEditing();
    void setTextFormat();
    void setTextColor(const QColor& colour);
    void setFontFace(const QString& family);
    void setFontSize(int size);

    // Snapshots
    void snapshot();
    void stopSnapshot();

    void setNotice(Notice notice);
    Notice notice() const { return currentNotice; }
    void setRecordingNote(RecordingNote note);
    RecordingNote recordingNote() const { return currentNote; }
    // The words of the notice and the note as painted; empty for none.
    QStringList noticeLines() const;

    OSDProcessor* osd = nullptr; // written directly by the main window
    QTextEdit* textEdit = nullptr;
    QPoint textPosition;
    QImage sourceImage;
    // The latest processed picture; null while it exists only in the producer's buffer, that is
    // while the screen shows a view of its own and nothing else has asked for it.
    QImage outputImage;
    // Where the view lies in outputImage, which is black around it; empty when not known.
    QRect outputViewPart;
    // What the widget shows: the view alone at the widget's size, scaled once from the picture.
    QImage displayImage;
    // The part of the turned picture in view in displayImage, in layer pixels; its size is the
    // view picture's, whose pixels the mouse positions are given in.
    QRect shownView;
    QImage paintLayer;
    // Which parts of paintLayer hold paint; follows it by itself.
    LayerTiles paintTiles;
    QImage paintBackup;
    QSize imageSize { -1, -1 };
    QMutex mutex;
    int rotation = 0;
    bool mirrored = false;
    bool flipped = false;
    bool blank = false;
    double scale = 1.0;
    int viewportX = 0;
    int viewportY = 0;
    MouseMode mouseMode = MOUSE_HAND;
    MaskMode maskMode = MASK_NONE; // written directly
    EffectMode effectMode = EFFECT_COLOR; // written directly
    Stopwatch snapshotTimer;
    qint64 lastSnapshotTime = 0;
    SnapshotMode snapshotMode = SNAPSHOT_SINGLE; // written directly
    bool snapshotActive = false;
    QString snapshotPath; // written directly
    quint64 snapshotInterval = 60000; // written directly
    quint64 snapshotDuration = 3600000; // written directly
    bool drawingBoardMode = false;
    bool frozen = false; // written directly
    // Drawn with its border and margin; full screen shows the picture edge to edge.
    bool framed = true; // written directly
    QPoint pressPoint;
    QRect clipRect;
    int lineWidth = 2; // written directly
    bool fillEnabled = false; // written directly
    QColor lineColor = Qt::black; // written directly
    QColor fillColor = Qt::black; // written directly
    QColor backgroundColor = Qt::white;
    QTimer refreshTimer;
    QColor textColor = Qt::black;
    QString fontFace;
    int fontSize = 18;
    bool hasPainting = false;

signals:
    void clipDone();
    void doubleClicked();

public slots:
    void autoRefresh();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // A picture of ours through the pipeline and a repaint asked for.
    void present(const QImage& picture, const QSize& fullSize);
    // A new picture (or the frozen one) through the pipeline, the result kept for display and
    // returned; `mutex` held. `fullSize` is larger than the picture when the producer rendered it
    // smaller at our asking; the result may take `spare`'s memory and is written into `packed`.
    QImage runPipeline(const QImage& incoming, const QSize& fullSize, QImage spare = QImage(),
        const FrameProcessing::PackedFrame& packed = FrameProcessing::PackedFrame());
    // outputImage, processed again from sourceImage when it was left null; `mutex` held.
    const QImage& processedPicture();
    // How the pipeline is to show a picture of the given size now; `mutex` held.
    FrameProcessing::FrameState frameState(const QSize& picture);
    // With `mutex` held: whether something shown or taken needs the picture's every pixel.
    bool needsFullSize() const;
    // Brings a picture rendered smaller back to its full size at once, for tools that map the
    // mouse onto it; `mutex` held.
    void restoreFullSize();
    // The snapshot step of the pipeline, on the processed picture, with `mutex` held.
    void takeSnapshot(const QImage& output);
    // Asks the GUI thread to paint the newest processed picture; any thread, no lock needed.
    void requestRepaint();
    std::atomic<bool> repaintRequested { false };

    // Annotation tools, text and snapshots
    QPoint layerPoint(QPoint view) const;
    QRect drawShape(QPoint p0, QPoint p1);
    // Ends an edit that began from `paintBackup` as one history step.
    void recordEdit();
    bool stepHistory(bool back);
    void copyClip();
    void openTextBox(QPoint at);
    bool writeSnapshot(const QImage& output);

    void paintNotice(QPainter& painter, bool overPicture);

    // The part of the layer that shapes drawn since the last press may have changed.
    QRect shapeArea;

    // Where shownView appears in the widget, in device pixels, and how many device pixels one of
    // its pixels takes; `mutex` held.
    struct Placement
    {
        QRect target;
        double pixels = 0;
    };
    Placement placement() const;
    // With `mutex` held: how many layer pixels one pixel of the widget shows, and the pen width in
    // layer pixels that looks lineWidth wide on screen.
    double layerPixelsPerWidgetPixel() const;
    int penWidth() const;
    // The part of displayImage that holds the view, and the zoom it was taken at.
    QRect displayPart;
    double shownScale = 1.0;

    // What shaped the picture last presented, to skip a re-presentation that changes nothing.
    struct Presented
    {
        quint64 changes = 0;
        int rotation = 0;
        bool mirrored = false;
        bool flipped = false;
        bool blank = false;
        double scale = 0;
        int viewportX = 0;
        int viewportY = 0;
        int effect = 0;
        int mask = 0;
        bool frozen = false;
        bool hasPainting = false;
        QSize display;
        bool operator==(const Presented& o) const
        {
            return changes == o.changes && rotation == o.rotation && mirrored == o.mirrored
                && flipped == o.flipped && blank == o.blank && scale == o.scale && viewportX == o.viewportX
                && viewportY == o.viewportY && effect == o.effect && mask == o.mask && frozen == o.frozen
                && hasPainting == o.hasPainting && display == o.display;
        }
    };
    // With `mutex` held.
    Presented presented() const;
    bool presentationChanged() const;
    quint64 changes = 0; // edits of the annotation layer
    Presented lastPresented;
    // Hidden after it was shown (another mode's canvas is, or the window is minimised); a canvas
    // never shown, drawn off screen, counts as seen.
    bool hiddenFromView = false;
    // Repaints the display while a symbol on its clock is up, so that it goes when its time is.
    QTimer symbolTimer;
    // A press that began an edit of the layer, not yet recorded.
    bool editing = false;
    // The colour of the board picture fillCanvas last made; invalid before the first.
    QColor filledColour;
    // The full size of sourceImage, which is smaller when rendered so; and whether sourceImage was
    // scaled up from such a rendition, waiting for a frame of its own at full size.
    QSize sourceSize;
    bool sourceScaledUp = false;
    // The picture's area of the widget in device pixels, which the view is fitted into for the
    // screen; written by the GUI thread, under `mutex`.
    QSize shownArea;
    // A print waits for a frame at full size; runPipeline() wakes it.
    bool fullSizeWanted = false;
    QWaitCondition fullFrame;
    Notice currentNotice = Notice::None;
    RecordingNote currentNote = RecordingNote::None;
};
