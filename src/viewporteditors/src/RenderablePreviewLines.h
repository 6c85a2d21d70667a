#pragma once

// A dashed line set in its entity's frame (the 3D projection's box, square or sphere): solid colour in front of
// the scene and 35 % of it behind, dashes about 8 pixels long at any zoom. Vertices are x, y, z and a dash
// coordinate; indices two per segment. Owned by its handle; GUI thread, drawn with the viewer's GL context
// current.

#include "renderer/src/SimpleRenderable.h"

#include <Eigen/Core>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Qvx {

class RenderablePreviewLines : public K7Renderer::SimpleRenderable
{
public:
    static constexpr int kBucket = 5;

    RenderablePreviewLines(std::vector<float> vertices, std::vector<uint32_t> indices);
    ~RenderablePreviewLines() override;

    void setColor(const Eigen::Vector4f& rgba);
    Eigen::Vector4f color() const;
    // Always present: with no vertex, min above max.
    std::optional<Eigen::AlignedBox3f> boundingBox() const override;

    void draw(K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters,
        OglUtils::OglContextData& context) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

// One line set being gathered: 4 floats a vertex, 2 indices a segment.
struct LineSet
{
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
};

// A closed circle of `segments` vertices about `axis`, alternating dash coordinates 0 and 1.
LineSet makeCircleLines(int segments, const Eigen::Vector3f& axis, float radius);

class LineSetBuilder
{
public:
    // Appends the set, its indices shifted past the vertices already gathered.
    void append(const LineSet& set);
    LineSet take() { return std::move(set_); }

private:
    LineSet set_;
};

// Caller-owned line sets of the unit cube's 12 edges, the unit square's 4, three unit circles about X, Y, Z.
std::unique_ptr<RenderablePreviewLines> makeBoxPreviewLines();
std::unique_ptr<RenderablePreviewLines> makeSquarePreviewLines();
std::unique_ptr<RenderablePreviewLines> makeSpherePreviewLines();

} // namespace Qvx
