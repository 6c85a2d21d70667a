#pragma once

// Query contexts over one material's collision data. Each context holds a collider and its output and belongs
// to one thread at a time; several contexts may query one MeshOptStruct at once. Ranges returned by a query
// stay valid until the next query on the same context or its destruction.

#include "engines/collision/src/AABBCollider.h"
#include "engines/collision/src/Overlap.h"
#include "engines/collision/src/PlanesCollider.h"
#include "engines/collision/src/Point2DQuery.h"
#include "engines/collision/src/RayCollider.h"
#include "engines/collision/src/Rect2DQuery.h"
#include "renderer/src/MeshOptStruct.h"

#include <Eigen/Core>
#include <cstdint>
#include <optional>
#include <vector>

namespace Qvx {

// A triangle hit: index into the material's triangles and the weights of its corners (w0 = 1 - w1 - w2).
struct FaceHit
{
    std::uint32_t faceIndex = 0;
    float w0 = 1.f;
    float w1 = 0.f;
    float w2 = 0.f;
    float distance = 0.f; // ray queries only: along the ray, in units of its direction's length
};

// A range of triangle indices.
struct TriangleRange
{
    const std::uint32_t* first = nullptr;
    const std::uint32_t* last = nullptr;

    const std::uint32_t* begin() const { return first; }
    const std::uint32_t* end() const { return last; }
    std::size_t size() const { return std::size_t(last - first); }
    bool empty() const { return first == last; }
};

class MeshRayQuery
{
public:
    explicit MeshRayQuery(const MeshOptStruct& material);
    // The nearest triangle along the ray (either face), or none.
    std::optional<FaceHit> query(const Eigen::Vector3f& origin, const Eigen::Vector3f& direction);

private:
    const MeshOptStruct* material_;
    Opcode::RayCollider collider_;
};

class MeshUvPointQuery
{
public:
    // One UV triangle under the point: four 32-bit words.
    struct Record
    {
        std::uint32_t faceIndex;
        std::uint32_t reserved;
        float u;
        float v;
    };
    // The records of one point of the last query, in tree order.
    class Records
    {
    public:
        // Every record of the container.
        explicit Records(const Opcode::Container* container = nullptr)
            : Records(container, 0, container ? container->size() / 4 : 0)
        {
        }
        // `count` records of the container from record `first` on.
        Records(const Opcode::Container* container, std::size_t first, std::size_t count)
            : container_(container)
            , first_(first)
            , count_(count)
        {
        }
        std::size_t size() const { return count_; }
        bool empty() const { return count_ == 0; }
        Record operator[](std::size_t index) const;

    private:
        const Opcode::Container* container_;
        std::size_t first_;
        std::size_t count_;
    };
    // The records of each point of the last batch query, in the order of its points.
    class BatchRecords
    {
    public:
        BatchRecords() = default;
        BatchRecords(const Opcode::Container* container, const std::uint32_t* ends, std::size_t count)
            : container_(container)
            , ends_(ends)
            , count_(count)
        {
        }
        // The number of points.
        std::size_t size() const { return count_; }
        Records operator[](std::size_t point) const
        {
            const std::uint32_t first = point == 0 ? 0 : ends_[point - 1];
            return Records(container_, first, ends_[point] - first);
        }

    private:
        const Opcode::Container* container_ = nullptr;
        const std::uint32_t* ends_ = nullptr;
        std::size_t count_ = 0;
    };

    explicit MeshUvPointQuery(const MeshOptStruct& material);
    Records query(const Eigen::Vector2f& point);
    // Each point's records exactly as `query` gives them, for many points at once in less time than a query
    // each (the memory waits of neighbouring points overlap).
    BatchRecords query(const Eigen::Vector2f* points, std::uint32_t count);
    static FaceHit toFaceHit(const Record& record);

private:
    const MeshOptStruct* material_;
    Opcode::Container touched_;
    Opcode::Point2DQuery query_;
    std::vector<std::uint32_t> ends_; // per point of a batch: the hits up to it
};

class MeshUvRectQuery
{
public:
    explicit MeshUvRectQuery(const MeshOptStruct& material);
    // The UV triangles touching the rectangle.
    TriangleRange query(float xmin, float ymin, float xmax, float ymax);

private:
    const MeshOptStruct* material_;
    Opcode::Container touched_;
    Opcode::Rect2DQuery query_;
};

class MeshPlanesQuery
{
public:
    // A plane (n, d): points with n . p + d <= 0 are inside.
    using Plane = Eigen::Vector4f;

    explicit MeshPlanesQuery(const MeshOptStruct& material);
    // The 3D triangles touching the convex volume inside every plane (at most 32), planes as given.
    TriangleRange query(const Plane* planes, std::uint32_t count);
    // The same with each plane first divided by the length of its normal.
    TriangleRange queryNormalized(const Plane* planes, std::uint32_t count);
    static Plane normalizePlane(const Plane& plane);

private:
    const MeshOptStruct* material_;
    Opcode::PlanesCache cache_;
    Opcode::PlanesCollider collider_;
    std::vector<Opcode::Plane> planes_;
};

class MeshBoxQuery
{
public:
    explicit MeshBoxQuery(const MeshOptStruct& material);
    // The triangles whose boxes touch the box; an answer may come from the previous one's enlarged box (by
    // 1.1 at most).
    TriangleRange query(const Eigen::Vector3f& min, const Eigen::Vector3f& max);

private:
    const MeshOptStruct* material_;
    Opcode::AABBCache cache_;
    Opcode::AABBCollider collider_;
};

} // namespace Qvx
