/*
 * Gives vertices that share a position one common normal, so that split vertices no longer show a
 * seam. Each visited mesh has its vertices sorted by position, which makes equal positions
 * neighbours; every run of two or more then gets the normalised sum of its normals. The results go
 * into a new array attached to a copy of the mesh, and the copy is added to the visitor's own
 * scene while the source mesh stays unchanged.
 */
#include "baking/src/SmoothNormalsVisitor.h"

#include "baking/src/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Qvx::Baking {

namespace {

using Vec3 = std::array<float, 3>;

// The vertex index travels with the position, so results can be written back in the original order
// after sorting.
struct Record
{
    Vec3 position;
    std::uint64_t vertex;
};

bool samePosition(const Vec3& a, const Vec3& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

bool nearDuplicate(const Vec3& a, const Vec3& b)
{
    return std::fabs(a[0] - b[0]) < 0.0001f && std::fabs(a[1] - b[1]) < 0.0001f && std::fabs(a[2] - b[2]) < 0.0001f;
}

} // namespace

SmoothNormalsVisitor::SmoothNormalsVisitor(std::int32_t meshFilter, std::int32_t uvSet)
    : SceneVisitor(meshFilter, uvSet)
    , scene_(std::make_shared<Scene>())
{
}

void SmoothNormalsVisitor::visit(const SceneMesh& mesh)
{
    const float* normals = mesh.attributeData(Normal);
    const int cn = mesh.attributeComponents(Normal);
    const float* positions = mesh.attributeData(Position);
    const int cp = mesh.attributeComponents(Position);
    // Without both arrays there is nothing to smooth: the mesh goes through as it is.
    if (!normals || cn < 3 || !positions || cp < 3) {
        scene_->addMesh(mesh);
        return;
    }
    const std::size_t n = mesh.vertexCount();
    auto* out = new float[n * std::size_t(cn)];
    // Starting from a full copy keeps the normals of unshared vertices, and any component beyond
    // the third, as they were.
    std::copy(normals, normals + n * std::size_t(cn), out);

    std::vector<Record> records;
    records.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const float* p = positions + i * std::size_t(cp);
        records.push_back({ { p[0], p[1], p[2] }, i });
    }
    // Equal positions keep vertex order, so a group whose normals cancel out takes its first vertex's normal.
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.position < b.position || (!(b.position < a.position) && a.vertex < b.vertex);
    });

    std::vector<std::uint64_t> group;
    std::vector<Vec3> groupNormals;
    for (std::size_t start = 0; start < records.size();) {
        std::size_t end = start + 1;
        // Exact equality is enough here: the sort has made equal positions adjacent, and the run
        // ends at the first different one.
        while (end < records.size() && samePosition(records[end].position, records[start].position))
            ++end;
        if (end - start > 1) {
            group.clear();
            groupNormals.clear();
            for (std::size_t r = start; r < end; ++r) {
                const float* v = normals + records[r].vertex * std::uint64_t(cn);
                group.push_back(records[r].vertex);
                groupNormals.push_back({ v[0], v[1], v[2] });
            }
            // Sorting by value makes the sum independent of vertex order and brings equal normals
            // together, so repeats can be skipped.
            std::sort(groupNormals.begin(), groupNormals.end());
            Vec3 sum { 0.f, 0.f, 0.f };
            const Vec3* kept = nullptr;
            for (const Vec3& candidate : groupNormals) {
                if (kept && nearDuplicate(candidate, *kept))
                    continue;
                // Points into groupNormals, which must not change during this loop.
                kept = &candidate;
                for (int axis = 0; axis < 3; ++axis)
                    sum[axis] += candidate[axis];
            }
            // Normals (1,0,0), (1,0,0) and (0,1,0) sum to (1,1,0), of length 1.414, giving about
            // (0.707, 0.707, 0). Near zero the division would be meaningless.
            const float length = std::sqrt(sum[0] * sum[0] + sum[1] * sum[1] + sum[2] * sum[2]);
            Vec3 result;
            if (length > 0.0001f) {
                result = { sum[0] / length, sum[1] / length, sum[2] / length };
            } else {
                const float* first = normals + group.front() * std::uint64_t(cn);
                result = { first[0], first[1], first[2] };
            }
            for (std::uint64_t vertex : group)
                std::copy(result.begin(), result.end(), out + vertex * std::uint64_t(cn));
        }
        start = end;
    }

    SceneMesh smoothed(mesh);
    // The copy takes ownership of the new array, freed with its last holder; the other attributes
    // and the indices stay shared with the source.
    smoothed.setAttribute(Normal, out, cn, [out] { delete[] out; });
    scene_->addMesh(smoothed);
}

} // namespace Qvx::Baking
