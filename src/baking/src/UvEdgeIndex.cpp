/*
 * Fills empty texels of a position map that touch a filled one, with the help of a quadtree of the
 * mesh's UV edges. buildUvEdgeIndex feeds the triangles' edges into the tree, where each segment
 * goes to the quadrants it comes near. fillPositionMapBorder then asks nearest for an edge close
 * to the texel and extends the plane of that edge's triangle to it, or averages the neighbours
 * when there is none. The index keeps a pointer to the mesh, which has to outlive it.
 */
#include "baking/src/UvEdgeIndex.h"

#include <algorithm>
#include <cmath>

namespace Qvx::Baking {

namespace {

// The quadrants of a node that a segment comes near. One that needs all four is kept in the node
// itself rather than copied into each child.
struct Choice
{
    bool left, right, lower, upper;
    bool staysHere() const { return left && right && lower && upper; }
};

// Slides the ends of a segment along its line into [lo, hi] on one axis.
void clipAxis(float& a0, float& a1, float& b0, float& b1, float lo, float hi)
{
    auto clipEnd = [&](float& a, float& b, float otherA, float otherB) {
        const float bound = a < lo ? lo : a > hi ? hi : a;
        // A segment with no extent on this axis is left alone, as the division below would be by
        // zero.
        if (bound != a && otherA != a) {
            const float t = (bound - a) / (otherA - a);
            b = b + (otherB - b) * t;
            a = bound;
        }
    };
    // The second end is clipped against the first one's old position, so both slide along the
    // original line.
    const float a0o = a0, b0o = b0;
    clipEnd(a0, b0, a1, b1);
    clipEnd(a1, b1, a0o, b0o);
}

Choice choose(const UvEdgeSegment& s, float ox, float oy, float scale, float tw, float th)
{
    // Maps the segment to the node's own square, [0, 1] on both axes; at scale 2 and ox 1, u =
    // 0.75 becomes 0.5.
    float x0 = s.x0 * scale - ox, y0 = s.y0 * scale - oy, x1 = s.x1 * scale - ox, y1 = s.y1 * scale - oy;
    const float mx = scale * tw, my = scale * th;
    clipAxis(x0, x1, y0, y1, -mx, 1 + mx);
    clipAxis(y0, y1, x0, x1, -my, 1 + my);
    Choice c { true, true, true, true };
    // Quadrants overlap by one output texel around the middle, because nearest follows a single
    // child. With mx = 0.01, ends at 0.2 and 0.48 go left only, ends at 0.2 and 0.495 go both
    // ways.
    if (x0 < 0.5f - mx && x1 < 0.5f - mx)
        c.right = false;
    else if (x0 > 0.5f + mx && x1 > 0.5f + mx)
        c.left = false;
    if (y0 < 0.5f - my && y1 < 0.5f - my)
        c.upper = false;
    else if (y0 > 0.5f + my && y1 > 0.5f + my)
        c.lower = false;
    return c;
}

void insertAt(
    UvQuadNode& node, const UvEdgeSegment& segment, float ox, float oy, float scale, const UvEdgeIndex& index);

void intoChildren(UvQuadNode& node, const UvEdgeSegment& segment, const Choice& c, float ox, float oy, float scale,
    const UvEdgeIndex& index)
{
    // Child k is 2 * row + column, the order nearest uses to descend.
    for (int k = 0; k < 4; ++k) {
        const int column = k % 2, row = k / 2;
        if ((column == 0 ? c.left : c.right) && (row == 0 ? c.lower : c.upper))
            insertAt(
                node.children[std::size_t(k)], segment, 2 * ox + float(column), 2 * oy + float(row), 2 * scale, index);
    }
}

void insertAt(UvQuadNode& node, const UvEdgeSegment& segment, float ox, float oy, float scale, const UvEdgeIndex& index)
{
    const Choice c = choose(segment, ox, oy, scale, index.texelWidth, index.texelHeight);
    if (!node.children.empty()) {
        if (c.staysHere())
            node.segments.push_back(segment);
        else
            intoChildren(node, segment, c, ox, oy, scale, index);
        return;
    }
    // A leaf splits on its second segment while it is more than 4 texels across: with minimumSize
    // 1024 the last split is at scale 128. Smaller leaves just collect segments, which ends the
    // recursion even for identical ones.
    if (!node.segments.empty() && 4 * scale < index.minimumSize) {
        node.children.resize(4);
        // A copy, since the erase below removes the original from the vector.
        const UvEdgeSegment held = node.segments.front();
        const Choice heldChoice = choose(held, ox, oy, scale, index.texelWidth, index.texelHeight);
        if (!heldChoice.staysHere()) {
            node.segments.erase(node.segments.begin());
            intoChildren(node, held, heldChoice, ox, oy, scale, index);
        }
        if (c.staysHere())
            node.segments.push_back(segment);
        else
            intoChildren(node, segment, c, ox, oy, scale, index);
        return;
    }
    node.segments.push_back(segment);
}

float squaredDistance(const UvEdgeSegment& s, float u, float v)
{
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    // A segment without length gives 0 / 0; the NaN carries through to the result and fails
    // nearest's d < best, so it is never chosen.
    const float t = ((u - s.x0) * dx + (v - s.y0) * dy) / (dx * dx + dy * dy);
    float px = s.x0 + t * dx, py = s.y0 + t * dy;
    if (t < 0) {
        px = s.x0;
        py = s.y0;
    } else if (t > 1) {
        px = s.x1;
        py = s.y1;
    }
    return (u - px) * (u - px) + (v - py) * (v - py);
}

} // namespace

UvEdgeIndex::UvEdgeIndex(const QSize& outputSize, int column, int row)
    : minimumSize(float(std::min(outputSize.width(), outputSize.height())))
    , texelWidth(1.0f / float(std::max(outputSize.width(), 1)))
    , texelHeight(1.0f / float(std::max(outputSize.height(), 1)))
    , tileColumn(column)
    , tileRow(row)
{
}

void UvEdgeIndex::insert(const UvEdgeSegment& s)
{
    // Drops segments wholly beyond one side of the unit square; coordinates are relative to the
    // index's UDIM tile.
    if ((s.x0 < 0 && s.x1 < 0) || (s.x0 > 1 && s.x1 > 1) || (s.y0 < 0 && s.y1 < 0) || (s.y0 > 1 && s.y1 > 1))
        return;
    insertAt(root, s, 0.0f, 0.0f, 1.0f, *this);
}

// limit is a squared distance, and only strictly closer segments count. The result points into the
// tree, so a later insert can invalidate it.
const UvEdgeSegment* UvEdgeIndex::nearest(float u, float v, float limit) const
{
    const UvEdgeSegment* found = nullptr;
    float best = limit;
    const UvQuadNode* node = &root;
    float fu = u, fv = v;
    for (;;) {
        for (const UvEdgeSegment& s : node->segments) {
            const float d = squaredDistance(s, u, v);
            if (d < best) {
                best = d;
                found = &s;
            }
        }
        if (node->children.empty())
            break;
        fu *= 2;
        fv *= 2;
        // The clamp sends a point on or past the border to the outermost child; u = 1 gives fu =
        // 2, child column 1 and fu = 1 again.
        const float iu = std::clamp(std::floor(fu), 0.0f, 1.0f);
        const float iv = std::clamp(std::floor(fv), 0.0f, 1.0f);
        fu -= iu;
        fv -= iv;
        node = &node->children[std::size_t(2 * int(iv) + int(iu))];
    }
    return found;
}

void buildUvEdgeIndex(const CurvatureMeshData& mesh, UvEdgeIndex& index)
{
    index.mesh = &mesh;
    const float du = float(index.tileColumn), dv = float(index.tileRow);
    for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
        const auto& corners = mesh.triangles[t];
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = corners[std::size_t(k)], b = corners[std::size_t((k + 1) % 3)];
            if (a >= mesh.vertices.size() || b >= mesh.vertices.size())
                continue;
            const CurvatureVertex& va = mesh.vertices[a];
            const CurvatureVertex& vb = mesh.vertices[b];
            index.insert({ va.u - du, va.v - dv, vb.u - du, vb.v - dv, a, b, std::int32_t(t) });
        }
    }
}

void fillPositionMapBorder(const QVector4D& window, const UvEdgeIndex& index, Surfaces::Surface& positions)
{
    const int rows = positions.height(), columns = positions.width();
    if (rows == 0 || columns == 0)
        return;
    // The square of sqrt(2) / min(rows, columns), since nearest compares squared distances.
    const float limit = 2.0f / float(std::min(rows, columns)) / float(std::min(rows, columns));
    auto texel = [&positions](int i, int j) { return reinterpret_cast<float*>(positions.row(i)) + 4 * j; };
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < columns; ++j) {
            float* out = texel(i, j);
            if (out[3] > 0.5f)
                continue;
            float sum[4] = { 0, 0, 0, 0 };
            bool any = false;
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    if ((di == 0 && dj == 0) || i + di < 0 || i + di >= rows || j + dj < 0 || j + dj >= columns)
                        continue;
                    const float* n = texel(i + di, j + dj);
                    if (n[3] > 0.5f) {
                        any = true;
                        for (int c = 0; c < 4; ++c)
                            sum[c] += n[c];
                    }
                }
            if (!any)
                continue;
            // Texel centre to UV, undoing the window: 256 columns with window x 0.25 and z 4 put j
            // = 0 at about 0.2505.
            const float u = (float(j) + 0.5f) / float(columns) / window.z() + window.x();
            const float v = (float(i) + 0.5f) / float(rows) / window.w() + window.y();
            float value[3] = { sum[0], sum[1], sum[2] };
            float weight = sum[3];
            const UvEdgeSegment* edge
                = index.mesh ? index.nearest(u - float(index.tileColumn), v - float(index.tileRow), limit) : nullptr;
            if (edge) {
                const auto& corners = index.mesh->triangles[std::size_t(edge->triangle)];
                const CurvatureVertex& p0 = index.mesh->vertices[corners[0]];
                const CurvatureVertex& p1 = index.mesh->vertices[corners[1]];
                const CurvatureVertex& p2 = index.mesh->vertices[corners[2]];
                const float e1u = p1.u - p0.u, e1v = p1.v - p0.v, e2u = p2.u - p0.u, e2v = p2.v - p0.v;
                const float det = e1u * e2v - e2u * e1v;
                // A triangle without UV area cannot place the point: the neighbours' average stays.
                if (std::fabs(det) > 1e-12f) {
                    // Barycentric weights by Cramer's rule. The point may lie outside the
                    // triangle, where a negative weight extends its plane.
                    const float b1 = ((u - p0.u) * e2v - e2u * (v - p0.v)) / det;
                    const float b2 = (e1u * (v - p0.v) - (u - p0.u) * e1v) / det;
                    const float b0 = 1 - b1 - b2;
                    value[0] = b0 * p0.x + b1 * p1.x + b2 * p2.x;
                    value[1] = b0 * p0.y + b1 * p1.y + b2 * p2.y;
                    value[2] = b0 * p0.z + b1 * p1.z + b2 * p2.z;
                    // The position is already complete, so the division below must not scale it.
                    weight = 1;
                }
            }
            for (int c = 0; c < 3; ++c)
                out[c] = value[c] / weight;
            out[3] = 1;
        }
    }
}

} // namespace Qvx::Baking
