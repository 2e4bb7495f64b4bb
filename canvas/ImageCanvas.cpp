#include "canvas/ImageCanvas.h"

ImageCanvas::ImageCanvas(QWidget* parent)
    : QWidget(parent)
{
}

ImageCanvas::~ImageCanvas() = default;
void ImageCanvas::imageCaptured(const QImage&) { }
void ImageCanvas::imageCaptured(void*, int, int, bool, bool) { }
void ImageCanvas::startAutoRefresh() { }
void ImageCanvas::stopAutoRefresh() { }
void ImageCanvas::autoRefresh() { }
void ImageCanvas::mousePressEvent(QMouseEvent*) { }
void ImageCanvas::mouseReleaseEvent(QMouseEvent*) { }
void ImageCanvas::mouseMoveEvent(QMouseEvent*) { }
void ImageCanvas::paintEvent(QPaintEvent*) { }
void ImageCanvas::resizeEvent(QResizeEvent*) { }
