#include "canvas/ImageCanvas.h"

#include "canvas/FrameProcessing.h"
#include "canvas/OSDProcessor.h"
#include "canvas/ShapePainter.h"
#include "canvas/TimestampedFile.h"
#include "media/Clock.h"

#include <QBrush>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

const int refreshIntervalMs = 40;
const int maximumZoom = 6;
const int boardWidth = 1280;
const int boardHeight = 720;
// How long a picture taken from a film rendered smaller waits for the film's next frame at full size.
const int fullFrameWaitMs = 500;

// Larger sizes overflow the text layout's fixed-point arithmetic; smaller ones have no glyphs.
constexpr int minimumFontSize = 1;
constexpr int maximumFontSize = 1000;

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

ImageCanvas::ImageCanvas(QWidget* parent)
    : QWidget(parent)
{
    textEdit = new QTextEdit(this);
    textEdit->hide();
    textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    textEdit->setStyleSheet(QStringLiteral("border: none;"));
    setFont(QFont(QStringLiteral("Arial"), 18));
    fontFace = font().family();
    fontSize = font().pointSize();
    imageCaptured(QImage(QStringLiteral(":/icons/Background/MAIN_WINDOWS.png")));
    refreshTimer.setInterval(refreshIntervalMs);
    connect(&refreshTimer, &QTimer::timeout, this, &ImageCanvas::autoRefresh);
    symbolTimer.setSingleShot(true);
    symbolTimer.setInterval(refreshIntervalMs);
    connect(&symbolTimer, &QTimer::timeout, this, [this] { update(); });
}

ImageCanvas::~ImageCanvas() = default;

void ImageCanvas::imageCaptured(const QImage& image)
{
    present(FrameProcessing::ownedPicture(image), image.size());
}

void ImageCanvas::scaledImageCaptured(const QImage& image, const QSize& fullSize)
{
    const bool smaller = fullSize.width() >= image.width() && fullSize.height() >= image.height();
    present(FrameProcessing::ownedPicture(image), smaller ? fullSize : image.size());
}

void ImageCanvas::present(const QImage& picture, const QSize& fullSize)
{
    {
        QMutexLocker locker(&mutex);
        runPipeline(picture, fullSize);
    }
    requestRepaint();
}

QSize ImageCanvas::frameSize(const QSize& full)
{
    QMutexLocker locker(&mutex);
    if (full.isEmpty() || shownArea.isEmpty() || needsFullSize())
        return full;
    // The pipeline's output keeps the picture's own shape, turned or not, and is fitted whole.
    const double f
        = std::min(double(shownArea.width()) / full.width(), double(shownArea.height()) / full.height());
    if (f >= 1.0)
        return full;
    return QSize(
        std::max(1, int(std::lround(full.width() * f))), std::max(1, int(std::lround(full.height() * f))));
}

bool ImageCanvas::needsFullSize() const
{
    return mouseMode != MOUSE_HAND || hasPainting || frozen || snapshotActive || fullSizeWanted
        || effectMode == EFFECT_MOSAIC || scale > minimumScale();
}

void ImageCanvas::restoreFullSize()
{
    if (!sourceImage.isNull() && sourceImage.size() != sourceSize && needsFullSize())
        runPipeline(sourceImage, sourceSize);
}

void ImageCanvas::imageCaptured(void* data, int width, int height, bool flipVertical, bool hasAlpha)
{
    uchar* bytes = static_cast<uchar*>(data);
    const bool empty = bytes == nullptr || width <= 0 || height <= 0;
    {
        QMutexLocker locker(&mutex);
        // The previous frame's pictures are written over by this one where nothing else holds
        // them (a painting may); not the picture a freeze holds.
        QImage spareOutput = std::exchange(outputImage, QImage());
        displayImage = QImage();
        QImage spareSource = frozen ? QImage() : std::exchange(sourceImage, QImage());
        if (spareOutput.constBits() == spareSource.constBits())
            spareOutput = QImage();
        const QImage incoming = empty
            ? QImage()
            : FrameProcessing::unpack(bytes, width, height, flipVertical, hasAlpha, std::move(spareSource));
        const FrameProcessing::PackedFrame packed { empty ? nullptr : bytes, QSize(width, height),
            flipVertical, hasAlpha };
        runPipeline(incoming, incoming.size(), std::move(spareOutput), packed);
    }
    requestRepaint();
}

// One request on its way at a time: frames that come faster than the GUI thread paints leave no
// queue of requests behind them, and the paint shows whatever frame is newest when it runs. A
// frame finished after the flag is cleared asks again, so none is left unshown.
void ImageCanvas::requestRepaint()
{
    if (repaintRequested.exchange(true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            repaintRequested = false;
            update();
        },
        Qt::QueuedConnection);
}

QImage ImageCanvas::runPipeline(
    const QImage& incoming, const QSize& fullSize, QImage spare, const FrameProcessing::PackedFrame& packed)
{
    QImage working;
    // A freeze that caught a frame scaled up from a smaller rendition takes the next one of its own
    // at full size instead, a frame later.
    const bool whole = incoming.size() == fullSize;
    if (frozen && !sourceImage.isNull() && !(sourceScaledUp && whole && fullSize == sourceSize)) {
        working = sourceImage;
    } else {
        sourceImage = incoming;
        sourceSize = fullSize;
        sourceScaledUp = false;
        working = incoming;
    }
    if (working.size() != sourceSize && needsFullSize()) {
        // Rendered smaller just before something came to need every pixel: scaled up until the
        // producer's next frame comes at full size.
        working = working.scaled(sourceSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        sourceImage = working;
        sourceScaledUp = true;
    }
    if (fullSizeWanted && working.size() == sourceSize && !sourceScaledUp)
        fullFrame.wakeAll();

    if (sourceSize != imageSize) {
        const bool wasEmpty = imageSize.isEmpty();
        imageSize = sourceSize;
        paintLayer = QImage(
            rotation % 2 == 1 ? imageSize.transposed() : imageSize, QImage::Format_ARGB32_Premultiplied);
        paintLayer.fill(Qt::transparent);
        history.clear();
        editing = false;
        // After an empty frame (or before the first) there is no view to keep: best fit, top left.
        if (wasEmpty)
            zoom(QPointF(0, 0), 0);
        else
            zoom(centerPoint(), int(scale));
    }

    const FrameProcessing::FrameState state = frameState(working.size());
    // Of the picture as it goes through the pipeline: a film rendered smaller is shown whole, and
    // tools that map into the layer always have it at full size.
    shownView = working.isNull() ? QRect() : FrameProcessing::viewCrop(working.size(), state);
    FrameProcessing::Shown shown;
    const uchar* given = working.constBits();
    FrameProcessing::PackedFrame target = packed;
    // A snapshot takes the processed picture itself; nothing else does before currentImage().
    target.onlyHere = !snapshotActive;
    // Unless a freeze or a frame scaled up stands in for it, the picture is the buffer's own.
    target.holdsPicture = packed.data && !working.isNull() && given == incoming.constBits();
    // The spare, when given, is the output of the frame before.
    const QImage output = FrameProcessing::process(
        std::move(working), state, &shown, std::move(spare), target, outputViewPart);
    // The pipeline writes the frame's buffer with every result of its own; the picture it was
    // given comes back as it was, which the buffer holds already unless a freeze held another.
    if (output.constBits() == given && given != incoming.constBits())
        FrameProcessing::writeBack(output, packed);

    // A snapshot waits for a frame with the film's every pixel.
    if (snapshotActive && !sourceScaledUp)
        takeSnapshot(output);
    outputImage = output;
    outputViewPart = output.isNull() ? QRect() : FrameProcessing::fitted(shownView.size(), output.size());
    displayImage = shown.picture;
    displayPart = shown.part;
    shownScale = scale;
    lastPresented = presented();
    return output;
}

FrameProcessing::FrameState ImageCanvas::frameState(const QSize& picture)
{
    FrameProcessing::FrameState state;
    state.rotation = rotation;
    state.mirrored = mirrored;
    state.flipped = flipped;
    state.blank = blank;
    state.scale = scale;
    if (picture != imageSize && rotation % 2 == 1) {
        // Shown whole, as at full size, at the smaller picture's own fitting scale.
        state.scale = std::min(
            double(picture.width()) / picture.height(), double(picture.height()) / picture.width());
    }
    state.viewport = QPoint(viewportX, viewportY);
    state.effect = effectMode;
    state.mask = maskMode;
    state.layer = hasPainting ? &paintLayer : nullptr;
    state.tiles = &paintTiles;
    state.display = shownArea;
    return state;
}

void ImageCanvas::startAutoRefresh()
{
    refreshTimer.start();
}

void ImageCanvas::stopAutoRefresh()
{
    refreshTimer.stop();
}

ImageCanvas::Presented ImageCanvas::presented() const
{
    return { changes, rotation, mirrored, flipped, blank, scale, viewportX, viewportY, int(effectMode),
        int(maskMode), frozen, hasPainting, shownArea };
}

bool ImageCanvas::presentationChanged() const
{
    // A snapshot series is taken from the pipeline's runs.
    return snapshotActive || !(presented() == lastPresented);
}

bool ImageCanvas::wantsFrame(bool repeat)
{
    // Asked before every frame: a canvas busy painting or processing says yes rather than keep
    // the producer waiting, and is idle again after the frame.
    if (!mutex.tryLock())
        return true;
    const bool held = (frozen || hiddenFromView) && !sourceImage.isNull();
    const bool wanted = (!repeat && !held) || presentationChanged();
    mutex.unlock();
    return wanted;
}

void ImageCanvas::autoRefresh()
{
    {
        QMutexLocker locker(&mutex);
        // A still picture is presented again only when something that shapes it changed.
        if (!presentationChanged())
            return;
        runPipeline(FrameProcessing::ownedPicture(sourceImage), sourceSize);
    }
    update();
}

void ImageCanvas::setDrawingBoardMode(bool on)
{
    drawingBoardMode = on;
}

void ImageCanvas::fillCanvas(const QColor& colour)
{
    {
        QMutexLocker locker(&mutex);
        if (filledColour.isValid() && filledColour != colour)
            history.recordFill(filledColour);
        filledColour = colour;
    }
    QImage board(boardWidth, boardHeight, QImage::Format_RGB888);
    board.fill(colour);
    imageCaptured(board);
}

QImage ImageCanvas::currentImage()
{
    QMutexLocker locker(&mutex);
    if (sourceImage.size() != sourceSize || sourceScaledUp) {
        // Taken to be printed or kept: the producer renders its next frame at full size, which
        // comes within a frame or two; one that does not come leaves the picture scaled up.
        fullSizeWanted = true;
        const QDeadlineTimer deadline(fullFrameWaitMs);
        while ((sourceImage.size() != sourceSize || sourceScaledUp) && fullFrame.wait(&mutex, deadline)) { }
        restoreFullSize();
        fullSizeWanted = false;
    }
    return processedPicture().copy();
}

const QImage& ImageCanvas::processedPicture()
{
    // The last frame was processed into its producer's buffer alone, which has moved on since.
    if (outputImage.isNull() && !sourceImage.isNull())
        outputImage = FrameProcessing::process(sourceImage, frameState(sourceImage.size()));
    return outputImage;
}

void ImageCanvas::zoom(const QPointF& centre, int level)
{
    const double s = std::max(double(level), minimumScale());
    scale = s;
    const double m = std::min(s, 1.0);
    const int maxX = std::max(0, transformedWidth() - imageSize.width() - 1);
    const int maxY = std::max(0, transformedHeight() - imageSize.height() - 1);
    viewportX = std::max(0, std::min(int(centre.x() * s - imageSize.width() * m * 0.5), maxX));
    viewportY = std::max(0, std::min(int(centre.y() * s - m * imageSize.height() * 0.5), maxY));
}

QPointF ImageCanvas::centerPoint() const
{
    const double m = std::min(scale, 1.0);
    const int a = std::min(int(actualWidth() * scale), imageSize.width());
    const int b = std::min(int(actualHeight() * scale), imageSize.height());
    return QPointF((a * m * 0.5 + viewportX) / scale, (b * m * 0.5 + viewportY) / scale);
}

void ImageCanvas::zoomIn()
{
    {
        QMutexLocker locker(&mutex);
        if (scale + 1.0 > maximumZoom)
            return;
        zoom(centerPoint(), int(scale + 1.0));
    }
    update();
}

void ImageCanvas::zoomOut()
{
    {
        QMutexLocker locker(&mutex);
        zoom(centerPoint(), int(scale / 1.1));
    }
    update();
}

void ImageCanvas::zoomReset()
{
    QMutexLocker locker(&mutex);
    zoom(centerPoint(), 0);
}

double ImageCanvas::zoomScale() const
{
    return scale;
}

double ImageCanvas::minimumScale() const
{
    if (rotation % 2 == 0 || imageSize.isEmpty())
        return 1.0;
    return std::min(double(imageSize.width()) / actualWidth(), double(imageSize.height()) / actualHeight());
}

void ImageCanvas::rotate()
{
    {
        QMutexLocker locker(&mutex);
        const double s = scale;
        const int tw = actualWidth();
        const int th = actualHeight();
        const int a = std::min(int(tw * s), imageSize.width());
        const int b = std::min(int(th * s), imageSize.height());
        const double m = std::min(s, 1.0);
        const double cx = (a * m * 0.5 + viewportX) / s;
        const double cy = (b * m * 0.5 + viewportY) / s;
        // Under one reflection the picture turns the other way before it, so that on screen it
        // still turns clockwise, as the annotations do.
        rotation = (rotation + (mirrored != flipped ? 3 : 1)) % 4;
        history.rotateQuarter(paintLayer.height());
        paintLayer = paintLayer.transformed(QTransform().rotate(90), Qt::FastTransformation);
        const double d = (int(th * s) - cy * s - 1) / s;
        const int level = qFuzzyCompare(s, 1.0) ? int(minimumScale()) : int(s);
        zoom(QPointF(d, cx), level);
    }
    update();
}

void ImageCanvas::mirror()
{
    {
        QMutexLocker locker(&mutex);
        mirrored = !mirrored;
    }
    update();
}

void ImageCanvas::flip()
{
    {
        QMutexLocker locker(&mutex);
        flipped = !flipped;
    }
    update();
}

void ImageCanvas::setBlank(bool on)
{
    {
        QMutexLocker locker(&mutex);
        blank = on;
    }
    update();
}

int ImageCanvas::transformedWidth() const
{
    return int(actualWidth() * scale);
}

int ImageCanvas::transformedHeight() const
{
    return int(actualHeight() * scale);
}

int ImageCanvas::actualWidth() const
{
    return rotation % 2 == 1 ? imageSize.height() : imageSize.width();
}

int ImageCanvas::actualHeight() const
{
    return rotation % 2 == 1 ? imageSize.width() : imageSize.height();
}

void ImageCanvas::setViewport(int x, int y)
{
    const int maxX = std::max(0, transformedWidth() - imageSize.width() - 1);
    const int maxY = std::max(0, transformedHeight() - imageSize.height() - 1);
    viewportX = std::max(0, std::min(x, maxX));
    viewportY = std::max(0, std::min(y, maxY));
}

void ImageCanvas::pan(int tenthsRight, int tenthsDown)
{
    {
        QMutexLocker locker(&mutex);
        setViewport(viewportX + tenthsRight * imageSize.width() / 10,
            viewportY + tenthsDown * imageSize.height() / 10);
    }
    update();
}

ImageCanvas::Placement ImageCanvas::placement() const
{
    const QSize area = size() * devicePixelRatioF();
    const QSize shown = FrameProcessing::shownSize(shownView.size(), area);
    if (shown.isEmpty())
        return {};
    const QPoint corner((area.width() - shown.width()) / 2, (area.height() - shown.height()) / 2);
    return { QRect(corner, shown),
        std::min(double(area.width()) / shownView.width(), double(area.height()) / shownView.height()) };
}

QPoint ImageCanvas::transformMousePoint(QPoint p)
{
    const Placement at = placement();
    if (at.target.isEmpty())
        return QPoint();
    const double ratio = devicePixelRatioF();
    return QPoint(
        int((p.x() * ratio - at.target.x()) / at.pixels), int((p.y() * ratio - at.target.y()) / at.pixels));
}

QRectF ImageCanvas::clippingRect()
{
    const Placement at = placement();
    if (at.target.isEmpty())
        return QRectF();
    const double f = at.pixels / devicePixelRatioF();
    const QPointF corner = QPointF(at.target.topLeft()) / devicePixelRatioF();
    return QRectF(clipRect.left() * f + corner.x(), clipRect.top() * f + corner.y(),
        (clipRect.right() - clipRect.left() + 1) * f, (clipRect.bottom() - clipRect.top() + 1) * f);
}

void ImageCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The picture is drawn into the widget without the lock, so that the next frame never waits
    // for the painting: the pipeline replaces displayImage and never writes into pixels it shares.
    QImage picture;
    Placement at;
    QRect part;
    {
        const QMutexLocker locker(&mutex);
        // The screen, and with it the pixel ratio, may have changed.
        shownArea = size() * devicePixelRatioF();
        picture = displayImage;
        at = placement();
        part = displayPart;
    }
    const int ww = width();
    const int wh = height();
    const int margin = framed ? 2 : 0;
    if (!drawingBoardMode)
        painter.fillRect(margin, margin, ww - 2 * margin, wh - 2 * margin, Qt::black);
    if (!at.target.isEmpty() && !picture.isNull()) {
        // Pixel for pixel once the pipeline has fitted the view to this size; until then the
        // last picture is scaled to it. The pipeline's 32-bit pictures are opaque: drawn as such,
        // they are copied, not blended.
        const QImage opaque = picture.format() == QImage::Format_ARGB32
            ? QImage(picture.constBits(), picture.width(), picture.height(), int(picture.bytesPerLine()),
                QImage::Format_RGB32)
            : picture;
        const double ratio = devicePixelRatioF();
        const QRectF target(QPointF(at.target.topLeft()) / ratio, QSizeF(at.target.size()) / ratio);
        painter.drawImage(target, opaque, part);
    }
    const QMutexLocker locker(&mutex);
    if (osd) {
        osd->postPaint(&painter);
        if (osd->showsTimedSymbols())
            symbolTimer.start();
    }
    paintNotice(painter, !picture.isNull());
    if (!framed)
        return;
    painter.setPen(
        QPen(QBrush(QColor(QStringLiteral("#484848"))), 2.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(1, 1, ww - 2, wh - 2);
}

void ImageCanvas::setNotice(Notice notice)
{
    if (notice == currentNotice)
        return;
    currentNotice = notice;
    update(); // no frame may come to repaint it
}

void ImageCanvas::setRecordingNote(RecordingNote note)
{
    if (note == currentNote)
        return;
    currentNote = note;
    update();
}

QStringList ImageCanvas::noticeLines() const
{
    QStringList lines;
    switch (currentNotice) {
    case Notice::None:
        break;
    case Notice::WaitingForCamera:
        lines << tr("Waiting for the camera…");
        break;
    case Notice::CameraDisconnected:
        lines << tr("The camera is disconnected.");
        break;
    case Notice::UnshowablePictures:
        lines << tr("The camera sends pictures that cannot be shown.");
        break;
    case Notice::RecordingSaved:
        lines << tr("Camera disconnected. The recording was saved.");
        break;
    }
    switch (currentNote) {
    case RecordingNote::None:
        break;
    case RecordingNote::Resumed:
        lines << tr("The camera is back: recording goes on in a new movie.");
        break;
    case RecordingNote::NotResumed:
        lines << tr("The camera came back too late to go on recording.");
        break;
    }
    return lines;
}

// Painted with the canvas lock held, over the picture and the symbols.
void ImageCanvas::paintNotice(QPainter& painter, bool overPicture)
{
    const QStringList lines = noticeLines();
    if (lines.isEmpty())
        return;
    const bool stale = currentNotice == Notice::CameraDisconnected
        || currentNotice == Notice::UnshowablePictures || currentNotice == Notice::RecordingSaved;
    if (stale && overPicture)
        painter.fillRect(rect(), QColor(0, 0, 0, 150));
    QFont font = painter.font();
    font.setPixelSize(std::max(14, std::min(28, height() / 20)));
    font.setBold(true);
    painter.save();
    painter.setFont(font);
    const QString text = lines.join(QLatin1Char('\n'));
    const QRect area = rect().adjusted(16, 16, -16, -16);
    QRect box = painter.fontMetrics().boundingRect(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    box.adjust(-14, -10, 14, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 190));
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(Qt::white);
    painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, text);
    painter.restore();
}

void ImageCanvas::resizeEvent(QResizeEvent*)
{
    QMutexLocker locker(&mutex);
    shownArea = size() * devicePixelRatioF();
    zoom(centerPoint(), int(scale));
}

// Back in view, the picture shown is the last one processed until the producer's next frame.
void ImageCanvas::showEvent(QShowEvent*)
{
    QMutexLocker locker(&mutex);
    hiddenFromView = false;
}

void ImageCanvas::hideEvent(QHideEvent*)
{
    QMutexLocker locker(&mutex);
    hiddenFromView = true;
}

void ImageCanvas::setMouseMode(ImageCanvas::MouseMode mode)
{
    {
        QMutexLocker locker(&mutex);
        mouseMode = mode;
        // Every tool but the hand maps the mouse onto the picture's full size.
        restoreFullSize();
    }
    update();
    if (mode != MOUSE_TEXT)
        endTextEditing();
}

void ImageCanvas::clearPainting()
{
    QMutexLocker locker(&mutex);
    const QImage before = paintLayer;
    paintLayer.fill(Qt::transparent);
    ++changes;
    history.recordLayer(before, paintLayer);
    // A shape being dragged restores from the backup, which must not bring the annotations back.
    if (paintBackup.size() == paintLayer.size())
        paintBackup.fill(Qt::transparent);
    hasPainting = false;
}

void ImageCanvas::mousePressEvent(QMouseEvent* event)
{
    QMutexLocker locker(&mutex);
    ++changes;
    pressPoint = transformMousePoint(event->pos());
    paintBackup = paintLayer;
    shapeArea = QRect();
    if (mouseMode == MOUSE_CLIP)
        clipRect = QRect();
    if (mouseMode >= MOUSE_FREEHAND && mouseMode <= MOUSE_TRIANGLE)
        hasPainting = true;
    editing = mouseMode >= MOUSE_FREEHAND && mouseMode <= MOUSE_ERASE;
}

void ImageCanvas::mouseMoveEvent(QMouseEvent* event)
{
    QMutexLocker locker(&mutex);
    ++changes;
    const QPoint d = transformMousePoint(event->pos());
    switch (mouseMode) {
    case MOUSE_HAND:
        // The picture follows the mouse: a pixel of the shown view is as many pixels of the
        // scaled picture as its zoom.
        setViewport(viewportX - int(std::lround((d.x() - pressPoint.x()) * shownScale)),
            viewportY - int(std::lround((d.y() - pressPoint.y()) * shownScale)));
        pressPoint = d;
        break;
    case MOUSE_FREEHAND:
        drawShape(layerPoint(pressPoint), layerPoint(d));
        pressPoint = d;
        break;
    case MOUSE_LINE:
    case MOUSE_ARROW:
    case MOUSE_RECTANGLE:
    case MOUSE_CIRCLE:
    case MOUSE_TRIANGLE:
        if (paintBackup.size() != paintLayer.size()) {
            // The layer was replaced during the drag: carry on over the new one.
            paintBackup = paintLayer;
            shapeArea = QRect();
        }
        ShapePainter::restore(paintLayer, paintBackup, shapeArea);
        shapeArea = drawShape(layerPoint(pressPoint), layerPoint(d)) & paintLayer.rect();
        break;
    case MOUSE_ERASE:
        ShapePainter::erase(paintLayer, layerPoint(d), penWidth());
        break;
    case MOUSE_CLIP: {
        // Kept inside the picture, so a selection never copies pixels from beyond its edge.
        const QPoint topLeft(qMax(0, qMin(pressPoint.x(), d.x())), qMax(0, qMin(pressPoint.y(), d.y())));
        const QPoint bottomRight(qMin(shownView.width() - 1, qMax(pressPoint.x(), d.x())),
            qMin(shownView.height() - 1, qMax(pressPoint.y(), d.y())));
        clipRect = QRect(topLeft, bottomRight);
        break;
    }
    case MOUSE_TEXT:
        break;
    }
}

void ImageCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    // In the text tool the second click belongs to the text box.
    if (mouseMode == MOUSE_TEXT)
        QWidget::mouseDoubleClickEvent(event);
    else
        emit doubleClicked();
}

void ImageCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (editing) {
        QMutexLocker locker(&mutex);
        recordEdit();
    }
    if (mouseMode == MOUSE_CLIP) {
        copyClip();
    } else if (mouseMode == MOUSE_TEXT) {
        if (textEdit->isHidden())
            openTextBox(event->pos());
        else
            endTextEditing();
    }
}

double ImageCanvas::layerPixelsPerWidgetPixel() const
{
    const Placement at = placement();
    return at.target.isEmpty() ? 1.0 : devicePixelRatioF() / at.pixels;
}

int ImageCanvas::penWidth() const
{
    // A pen the same width on screen over any picture: in a large one's own pixels a thin line
    // would break up when shown reduced.
    if (lineWidth <= 0)
        return lineWidth;
    return qMax(1, int(std::lround(lineWidth * layerPixelsPerWidgetPixel())));
}

void ImageCanvas::recordEdit()
{
    editing = false;
    history.recordLayer(paintBackup, paintLayer);
    // The backup only serves the drag; holding on to it would keep a second layer alive.
    paintBackup = QImage();
}

bool ImageCanvas::undo()
{
    return stepHistory(true);
}

bool ImageCanvas::redo()
{
    return stepHistory(false);
}

bool ImageCanvas::stepHistory(bool back)
{
    AnnotationHistory::Change change;
    {
        QMutexLocker locker(&mutex);
        // A step in the middle of a drag would be drawn over again by its next move.
        if (editing)
            recordEdit();
        change = back ? history.undo(paintLayer, filledColour) : history.redo(paintLayer, filledColour);
        ++changes;
        if (change.done && !change.fill.isValid()) {
            hasPainting = true;
            restoreFullSize();
        }
        if (change.fill.isValid())
            filledColour = change.fill;
    }
    if (change.fill.isValid()) {
        QImage board(boardWidth, boardHeight, QImage::Format_RGB888);
        board.fill(change.fill);
        imageCaptured(board);
    }
    update();
    return change.done;
}

QPoint ImageCanvas::layerPoint(QPoint view) const
{
    return shownView.topLeft() + view;
}

// Draws the current tool's shape between two layer points and returns the layer area it may touch.
QRect ImageCanvas::drawShape(QPoint p0, QPoint p1)
{
    ShapePainter::Shape shape = ShapePainter::Line;
    switch (mouseMode) {
    case MOUSE_ARROW:
        shape = ShapePainter::Arrow;
        break;
    case MOUSE_RECTANGLE:
        shape = ShapePainter::Rectangle;
        break;
    case MOUSE_CIRCLE:
        shape = ShapePainter::Ellipse;
        break;
    case MOUSE_TRIANGLE:
        shape = ShapePainter::Triangle;
        break;
    default:
        break;
    }
    return ShapePainter::draw(paintLayer, shape, p0, p1, { lineColor, penWidth(), fillEnabled, fillColor });
}

void ImageCanvas::copyClip()
{
    QMutexLocker locker(&mutex);
    const QRect selection = clipRect;
    clipRect = QRect();
    // A click, or a drag that never left its pixel, selects nothing.
    if (!selection.isValid() || selection.width() * selection.height() < 2 || shownView.isEmpty())
        return;
    // Copied from the output, at the resolution a snapshot has, where the view lies in it.
    const QImage& output = processedPicture();
    const QRect in = FrameProcessing::fitted(shownView.size(), output.size());
    const auto along = [](int v, int part, int whole) { return int(qint64(v) * part / whole); };
    const QRect copied(QPoint(in.x() + along(selection.left(), in.width(), shownView.width()),
                           in.y() + along(selection.top(), in.height(), shownView.height())),
        QPoint(in.x() + along(selection.right() + 1, in.width(), shownView.width()) - 1,
            in.y() + along(selection.bottom() + 1, in.height(), shownView.height()) - 1));
    QGuiApplication::clipboard()->setPixmap(QPixmap::fromImage(output.copy(copied)));
    emit clipDone();
}

void ImageCanvas::openTextBox(QPoint at)
{
    textEdit->move(at);
    textEdit->resize(qMax(0, qMin(300, width() - 5 - at.x())), qMax(0, qMin(300, height() - 5 - at.y())));
    textEdit->clear();
    textEdit->show();
    textEdit->setFocus(Qt::OtherFocusReason);
    setTextFormat();
    QMutexLocker locker(&mutex);
    textPosition = layerPoint(transformMousePoint(at));
}

void ImageCanvas::endTextEditing()
{
    if (textEdit->isHidden())
        return;
    textEdit->hide();
    QTextCursor cursor = textEdit->textCursor();
    cursor.setPosition(0);
    textEdit->setTextCursor(cursor);

    QMutexLocker locker(&mutex);
    hasPainting = true;
    ++changes;
    if (paintLayer.isNull())
        return;
    const QImage before = paintLayer;
    // The text lands at the size it was typed at.
    const double k = layerPixelsPerWidgetPixel();
    QPainter painter(&paintLayer);
    painter.translate(textPosition);
    painter.scale(k, k);
    textEdit->document()->drawContents(&painter, QRectF());
    painter.end();
    history.recordLayer(before, paintLayer);
}

void ImageCanvas::setTextFormat()
{
    QTextCursor cursor = textEdit->textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.setFont(QFont(fontFace, qBound(minimumFontSize, fontSize, maximumFontSize)));
    format.setForeground(QBrush(textColor, Qt::SolidPattern));
    cursor.setCharFormat(format);
    textEdit->setTextCursor(cursor);
}

void ImageCanvas::setTextColor(const QColor& colour)
{
    textColor = colour;
    setTextFormat();
}

void ImageCanvas::setFontFace(const QString& family)
{
    fontFace = family;
    setTextFormat();
}

void ImageCanvas::setFontSize(int size)
{
    fontSize = size;
    setTextFormat();
}

void ImageCanvas::snapshot()
{
    QMutexLocker locker(&mutex);
    if (!isFolder(snapshotPath))
        return;
    snapshotActive = true;
    snapshotTimer.start();
    lastSnapshotTime = 0;
}

void ImageCanvas::stopSnapshot()
{
    QMutexLocker locker(&mutex);
    snapshotActive = false;
}

void ImageCanvas::takeSnapshot(const QImage& output)
{
    // A missing folder keeps the request waiting for it to come back.
    if (!isFolder(snapshotPath))
        return;
    bool due = true;
    if (snapshotMode == SNAPSHOT_SINGLE) {
        snapshotActive = false;
    } else {
        const qint64 t = snapshotTimer.elapsed() / 1000;
        // At most one picture a second, so that a series never outruns its file names.
        const quint64 interval = qMax<quint64>(snapshotInterval, 1);
        due = quint64(t - lastSnapshotTime) >= interval;
        if (due)
            lastSnapshotTime = t;
        if (quint64(t) >= snapshotDuration)
            snapshotActive = false;
    }
    if (due && writeSnapshot(output) && osd)
        osd->osdSnapshot();
}

// Writes the picture under the first free name of the current second; false when nothing was written.
bool ImageCanvas::writeSnapshot(const QImage& output)
{
    if (output.isNull())
        return false;
    QFile file;
    if (!TimestampedFile::createFirstFree(
            file, snapshotPath, Clock::current().wallTime(), QStringLiteral("jpg")))
        return false;
    QImageWriter writer(&file, "jpg");
    if (writer.write(output))
        return true;
    file.remove();
    return false;
}
