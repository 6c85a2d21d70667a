// The pool's header brings GLEW, which must come before the viewer's Qt GL headers.
// clang-format off
#include "svt/src/SVTPool.h"
#include "painteditor/src/PaintViewer.h"
// clang-format on

#include <Eigen/Dense>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace Qvx {

QRectF PaintViewer::visibleUvRect() const
{
    const qglviewer::Camera* cam = camera();
    double left = 0.0, right = 0.0, top = 0.0, bottom = 0.0;
    bool first = true;
    for (const QPoint corner : { QPoint(0, 0), QPoint(width(), 0), QPoint(0, height()), QPoint(width(), height()) }) {
        const qglviewer::Vec uv = cam->unprojectedCoordinatesOf(qglviewer::Vec(corner.x(), corner.y(), 0.5));
        left = first ? uv.x : std::min(left, uv.x);
        right = first ? uv.x : std::max(right, uv.x);
        top = first ? uv.y : std::min(top, uv.y);
        bottom = first ? uv.y : std::max(bottom, uv.y);
        first = false;
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

std::vector<uint64_t> PaintViewer::uvFootprint(const QRectF& uv, uint32_t gridWidth, uint32_t gridHeight)
{
    std::vector<uint64_t> tiles;
    if (gridWidth == 0 || gridHeight == 0 || !(uv.width() >= 0.0) || !(uv.height() >= 0.0))
        return tiles;
    // A tile is touched when its closed cell overlaps the rectangle inside [0, 1]^2 with a non-empty area.
    const auto range = [](double low, double high, uint32_t count) -> std::pair<int64_t, int64_t> {
        low = std::max(low, 0.0);
        high = std::min(high, 1.0);
        if (!(low < high))
            return { 0, -1 };
        const int64_t first = std::clamp<int64_t>(int64_t(std::floor(low * count)), 0, int64_t(count) - 1);
        const int64_t last = std::clamp<int64_t>(int64_t(std::ceil(high * count)) - 1, 0, int64_t(count) - 1);
        return { first, last };
    };
    const auto [x0, x1] = range(uv.left(), uv.right(), gridWidth);
    const auto [y0, y1] = range(uv.top(), uv.bottom(), gridHeight);
    for (int64_t y = y0; y <= y1; ++y)
        for (int64_t x = x0; x <= x1; ++x)
            tiles.push_back(uint64_t(y) * gridWidth + uint64_t(x));
    return tiles;
}

std::pair<float, float> PaintViewer::uvPixelFootprint(
    const std::array<float, 16>& viewProjection, int width, int height, float lodBias)
{
    const Eigen::Matrix4f inverse = Eigen::Map<const Eigen::Matrix4f>(viewProjection.data()).inverse();
    if (!inverse.allFinite() || width <= 0 || height <= 0)
        return { 0.0f, 0.0f };
    // One pixel is 2 / size in normalised device coordinates; its UV extent is that step through the inverse.
    const float scale = std::exp2(-lodBias);
    const float fu = inverse.block<2, 1>(0, 0).norm() * 2.0f / float(width) * scale;
    const float fv = inverse.block<2, 1>(0, 1).norm() * 2.0f / float(height) * scale;
    return { fu, fv };
}

bool PaintViewer::computeSvtVisibility(SVT::SVTPool& pool, int kindIndex)
{
    if (!isTextureView())
        return false;
    const QRectF uv = visibleUvRect();
    // The scene's lod bias is not handed to the viewers yet: the views sample at the bias 0 the meshes use.
    const auto [fu, fv] = uvPixelFootprint(lastViewProjection(), width(), height(), 0.0f);
    std::vector<SVT::SVTUVRect> rects;
    for (const SVT::SVTTextureVisibility& texture : pool.tileVisibility()) {
        if (!pool.contains(texture.textureId))
            continue;
        rects.push_back({ texture.textureId, fu, fv, float(std::max(uv.left(), 0.0)), float(std::max(uv.top(), 0.0)),
            float(std::min(uv.right(), 1.0)), float(std::min(uv.bottom(), 1.0)) });
    }
    pool.markVisibleUVRects(kindIndex, rects.data(), rects.data() + rects.size());
    return true;
}

} // namespace Qvx
