#pragma once

#include <QColor>
#include <QImage>

// Images prepared for display: checkerboards that show transparency and flattened previews. Pure functions
// of their arguments, callable from any thread (previews are computed off the GUI thread).
namespace Qvx {

// A size x size ARGB32 image of cell x cell squares (size / cell per side, at least one), the top-left one
// `second`, neighbours alternating.
QImage checkerboardImage(int size, int cell, const QColor& first, const QColor& second);
// A copy of the shared 128 x 128 board of 16-pixel squares, white at the top left, Qt's gray alternating.
QImage transparencyCheckerboard();
// For 32-bit images: every pixel becomes white with the mean of its channels as alpha (times the former
// alpha for straight-alpha images; premultiplied images ignore it).
void luminanceToAlpha(QImage& image);
QImage flattenOnBlack(const QImage& image);
QImage flattenOnWhite(const QImage& image);
// The transparency board stretched over the whole image, then the image drawn over it.
QImage flattenOnCheckerboard(const QImage& image);

} // namespace Qvx
