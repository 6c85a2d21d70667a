/*
 * Copies the indices of a stamp's triangles into a ring buffer and marks the mask blocks their UV
 * boxes touch, in the same walk over the triangle list. drawStreamRange takes the range that
 * writeStampTriangles returned and draws it only while the stream still reports it live. The two
 * functions at the end are plain arithmetic on a stamp's matrix and the texture size.
 */
#include "paintengine/src/strokes/EngineStampTriangles.h"

#include "paintengine/src/mirrors/EngineMeshBuffers.h"
#include "paintengine/src/mirrors/EngineMeshStampGeometry.h"

#include <Eigen/LU>
#include <algorithm>
#include <cstring>

namespace Qvx::PaintEngine {

namespace {

// Block rectangles of UV boxes for one mask, with the last rectangle so that runs of triangles in the same
// blocks mark once.
class TriangleMarker
{
public:
    // A missing or invalid mask becomes null, which turns mark() into a no-op.
    TriangleMarker(const EngineMeshStampGeometry& geometry, EngineStampsCoverageMask* mask)
        : boxes_(geometry.uvBoxes().data())
        , mask_(mask && mask->isValid() ? mask : nullptr)
    {
        if (!mask_)
            return;
        // Box coordinates count 8192 steps across the mask: 32 columns give a shift of 8, or 256
        // steps per block.
        shiftX_ = std::max(0, 13 - mask_->log2Columns);
        shiftY_ = std::max(0, 13 - mask_->log2Rows);
    }
    void mark(uint32_t triangle)
    {
        if (!mask_)
            return;
        const EngineTriangleUvBox& b = boxes_[triangle];
        const int32_t x0 = b.x0 >> shiftX_;
        const int32_t y0 = b.y0 >> shiftY_;
        // Upper edges are stored negated and round up, lower ones round down, so partly covered
        // blocks count. With a shift of 8, x from 300 to 600 gives x0 = 1 and x1 = 3.
        const int32_t x1 = (-b.negX1 + (1 << shiftX_) - 1) >> shiftX_;
        const int32_t y1 = (-b.negY1 + (1 << shiftY_) - 1) >> shiftY_;
        if (x0 == last_[0] && y0 == last_[1] && x1 == last_[2] && y1 == last_[3])
            return;
        last_[0] = x0;
        last_[1] = y0;
        last_[2] = x1;
        last_[3] = y1;
        mask_->setRect(x0, y0, x1, y1);
    }

private:
    const EngineTriangleUvBox* boxes_;
    EngineStampsCoverageMask* mask_;
    int32_t shiftX_ = 0;
    int32_t shiftY_ = 0;
    int32_t last_[4] = { -1, -1, -1, -1 };
};

} // namespace

void engageElementStream(EngineStampsElementStream& binding)
{
    // A released binding still remembers the name it bound last and would skip the bind.
    if (!binding.isBound())
        binding.bindBuffer(0);
    binding.bindBuffer(binding.stream().buffer());
}

OglUtils::OglStreamRange writeStampTriangles(EngineStampsElementStream& binding, EngineMeshStampGeometry& geometry,
    const uint32_t* triangles, uint32_t count, EngineStampsCoverageMask* mask)
{
    if (count == 0)
        return {};
    OglUtils::OglStreamBuffer& stream = binding.stream();
    const uint64_t bytes = 12 * uint64_t(count);
    const uint64_t start = stream.end();
    // Mapping a range of a buffer needs it bound.
    if (!stream.isPersistent())
        engageElementStream(binding);
    const uint32_t* indices = geometry.mesh().indices().data();
    TriangleMarker marker(geometry, mask);
    const bool written = stream.write(bytes, [&](uint8_t* out, uint64_t done, uint64_t size) {
        if (done % 12 == 0 && size % 12 == 0) {
            const uint64_t first = done / 12;
            const uint64_t end = first + size / 12;
            auto* dst = reinterpret_cast<uint32_t*>(out);
            for (uint64_t i = first; i < end; ++i, dst += 3) {
                const uint32_t t = triangles[i];
                std::memcpy(dst, indices + 3 * size_t(t), 12);
                marker.mark(t);
            }
            return;
        }
        // A piece that splits a triangle (the ring's end not on a triangle boundary): byte by byte around it.
        for (uint64_t b = done; b < done + size;) {
            // If the first piece is 20 bytes, it stops 8 bytes into triangle 1; the next has done
            // = 20, so within = 8 and take = 4. Only the piece with a triangle's first byte marks
            // it.
            const uint64_t i = b / 12;
            const uint64_t within = b % 12;
            const uint64_t take = std::min<uint64_t>(12 - within, done + size - b);
            const uint32_t t = triangles[i];
            std::memcpy(out + (b - done), reinterpret_cast<const uint8_t*>(indices + 3 * size_t(t)) + within, take);
            if (within == 0)
                marker.mark(t);
            b += take;
        }
    });
    if (!written)
        return { start, start };
    return { start, start + bytes };
}

void markTrianglesCoverage(
    const EngineMeshStampGeometry& geometry, const uint32_t* triangles, uint32_t count, EngineStampsCoverageMask& mask)
{
    TriangleMarker marker(geometry, &mask);
    for (uint32_t i = 0; i < count; ++i)
        marker.mark(triangles[i]);
}

void drawStreamRange(EngineStampsElementStream& binding, const OglUtils::OglStreamRange& range)
{
    OglUtils::OglStreamBuffer& stream = binding.stream();
    // Comes before the range check, so the element buffer is bound even when nothing is drawn.
    engageElementStream(binding);
    if (range.isEmpty() || !stream.isLive(range))
        return;
    const uint64_t offset = stream.ringOffset(range.begin);
    // With capacity 120, offset 96 and a range of 60 bytes, this is 24 bytes or 6 indices; the
    // other 9 are drawn from offset 0.
    const uint64_t first = std::min(range.size(), stream.capacity() - offset);
    glDrawElements(GL_TRIANGLES, GLsizei(first / 4), GL_UNSIGNED_INT, reinterpret_cast<const void*>(uintptr_t(offset)));
    if (first < range.size())
        glDrawElements(GL_TRIANGLES, GLsizei((range.size() - first) / 4), GL_UNSIGNED_INT, nullptr);
    stream.fence(range.begin);
}

EngineStampBox stampWorldBox(const float* toStamp, float margin)
{
    // The inverse maps stamp space to world, its columns being the stamp's axes and origin. The
    // last row is not read, so toStamp must be affine as well as invertible.
    const Eigen::Matrix4f m = Eigen::Map<const Eigen::Matrix4f>(toStamp).inverse();
    const Eigen::Vector3f c0 = m.col(0).head<3>();
    const Eigen::Vector3f c1 = m.col(1).head<3>();
    const Eigen::Vector3f c2 = m.col(2).head<3>();
    const Eigen::Vector3f c3 = m.col(3).head<3>();
    const Eigen::Vector3f d = 0.5f * (c0 + c1) + c3;
    const Eigen::Vector3f h = 0.5f * (c0.cwiseAbs() + c1.cwiseAbs());
    // Half extents around the footprint's centre; the cap at h lets the margin at most double the
    // x and y part. An identity matrix with margin 0.1 gives (0.6, 0.6, 0.5).
    const Eigen::Vector3f e = 0.5f * c2.cwiseAbs() + h + h.cwiseMin(margin);
    return { d - e, d + e };
}

Eigen::Vector4f stampTexelMargin(const EngineMeshTexelScale& scale, int32_t log2Width, int32_t log2Height)
{
    // The clamp keeps the shift below defined for a negative size. A 2048 x 1024 texture gives 10,
    // so the margin is maxWorldPerUv / 1024.
    const int32_t shift = std::clamp(std::min(log2Width, log2Height), 0, 30);
    const float m = scale.maxWorldPerUv / float(int64_t(1) << shift);
    return { m, m, m, 1.f };
}

} // namespace Qvx::PaintEngine
