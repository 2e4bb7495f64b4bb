#pragma once

#include "FakeCamera.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QSize>
#include <QString>

// A page under the camera: text on paper with a little sensor noise, different in every variant
// so that the encoder sees a live picture. Camera frames for the benchmarks and the soak run.
inline QList<QByteArray> documentFrames(QSize size, int variants)
{
    QImage page(size, QImage::Format_RGB888);
    page.fill(QColor(235, 232, 220));
    QPainter painter(&page);
    painter.setPen(QColor(30, 30, 40));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(size.height() / 30);
    painter.setFont(font);
    for (int y = size.height() / 10; y < size.height() * 9 / 10; y += size.height() / 20)
        painter.drawText(
            size.width() / 12, y, QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789"));
    painter.fillRect(QRect(size.width() * 2 / 3, size.height() / 5, size.width() / 4, size.height() / 3),
        QColor(180, 60, 40));
    painter.end();

    QList<QByteArray> frames;
    QRandomGenerator random(7);
    for (int v = 0; v < variants; ++v) {
        QImage noisy = page.copy();
        for (int y = 0; y < noisy.height(); ++y) {
            uchar* row = noisy.scanLine(y);
            for (int x = 0; x < noisy.width() * 3; ++x)
                row[x] = uchar(qBound(0, row[x] + int(random.bounded(7)) - 3, 255));
        }
        frames << FakeCamera::jpeg(noisy);
    }
    return frames;
}
