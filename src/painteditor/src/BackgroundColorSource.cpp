#include "painteditor/src/BackgroundColorSource.h"

namespace Qvx {

BackgroundColorSource::BackgroundColorSource(QObject* parent)
    : QObject(parent)
{
}

BackgroundColorSource::~BackgroundColorSource() = default;

QColor BackgroundColorSource::topBackgroundColor() const
{
    return QColor(36, 36, 37);
}

QColor BackgroundColorSource::bottomBackgroundColor() const
{
    return QColor(36, 36, 37);
}

} // namespace Qvx
