#pragma once

#include <QString>

class QPixmap;

namespace Qvx {

// An <img> element holding the pixmap as inline PNG, sized in device-independent pixels.
QString previewImageHtml(const QPixmap& pixmap);

} // namespace Qvx
