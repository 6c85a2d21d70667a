/*
 * Holds only the size given at construction; subclasses supply everything that depends on the
 * view.
 */
#include "paintedition/src/StrokeCamera.h"

namespace Qvx {

StrokeCamera::StrokeCamera(QSize size)
    : size_(size)
{
}

StrokeCamera::~StrokeCamera() = default;

QSize StrokeCamera::size() const
{
    return size_;
}

} // namespace Qvx
