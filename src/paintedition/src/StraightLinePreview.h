#pragma once

#include <QPoint>
#include <QRect>
#include <memory>

namespace Qvx {

namespace OglUtils {
class OglProgramCache;
}

// Draws the dashed preview of a straight stroke, from the reference position to the (snapped) cursor, in window
// pixels with y downwards, with the program "qt:///straightLines": depth test off, alpha blending, smooth lines.
// The program is loaded at the first draw; the two-vertex buffer is rebuilt at every draw. Build, draw and
// destroy with the same GL context current (the viewer's, on the main thread).
class StraightLinePreview
{
public:
    StraightLinePreview();
    ~StraightLinePreview();
    StraightLinePreview(const StraightLinePreview&) = delete;
    StraightLinePreview& operator=(const StraightLinePreview&) = delete;

    // Into the bound framebuffer, over `viewport` (the frame's viewport rectangle). False when the program does
    // not build (its log says why).
    bool draw(OglUtils::OglProgramCache& cache, const QRect& viewport, QPoint reference, QPoint end);

    // The 3×3 window-to-NDC transform of a viewport, column by column.
    static std::array<float, 9> windowToNDC(const QRect& viewport);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
