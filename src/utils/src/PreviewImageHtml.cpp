/*
 * Encodes a pixmap as PNG in memory and embeds it as base64, so the HTML refers to no outside
 * file.
 */
#include "utils/src/PreviewImageHtml.h"

#include <QBuffer>
#include <QPixmap>

namespace Qvx {

QString previewImageHtml(const QPixmap& pixmap)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    pixmap.save(&buffer, "PNG");
    // 200 pixels at a ratio of 2 give a width of 100.
    const qreal ratio = pixmap.devicePixelRatio();
    return QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\">")
        .arg(QString::fromLatin1(png.toBase64()), QString::number(pixmap.width() / ratio, 'g', 6),
            QString::number(pixmap.height() / ratio, 'g', 6));
}

} // namespace Qvx
