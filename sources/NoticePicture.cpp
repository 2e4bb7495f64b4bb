#include "sources/NoticePicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>

namespace {
constexpr int margin = 64;

// The largest size up to `pixels` at which the text fits the picture's width on one line, so that
// a long reason or file name is never cut off.
QFont fitted(const QString& text, int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    const qreal room = NoticePicture::size.width() - 2 * margin;
    if (width > room)
        font.setPixelSize(qMax(8, int(pixels * room / width)));
    return font;
}
} // namespace

QImage NoticePicture::draw(const QString& headline, const QString& detail)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(32, 32, 32));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont big = fitted(headline, 56);
    const QFont small = fitted(detail, 32);
    const int bigHeight = QFontMetrics(big).height();
    const int smallHeight = detail.isEmpty() ? 0 : QFontMetrics(small).height();
    const int top = (size.height() - bigHeight - smallHeight * 3 / 2) / 2;
    painter.setPen(Qt::white);
    painter.setFont(big);
    painter.drawText(QRect(0, top, size.width(), bigHeight), Qt::AlignCenter, headline);
    if (!detail.isEmpty()) {
        painter.setPen(QColor(190, 190, 190));
        painter.setFont(small);
        painter.drawText(
            QRect(0, top + bigHeight + smallHeight / 2, size.width(), smallHeight), Qt::AlignCenter, detail);
    }
    return picture;
}
