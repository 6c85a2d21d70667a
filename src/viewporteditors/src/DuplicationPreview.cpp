/*
 * Before each viewer draw, update() sizes two equal lists of dots and runs one pass for the kind
 * of view being drawn. scenePass() casts the cursor ray into the 3D scene and moves its dots to
 * the hits; uvPass() picks the surface under the cursor in the UV view, rebuilds a 3D ray from it
 * and moves its dots to the UVs that ray meets. Both passes carry one ray from dot to dot, so a
 * dot's place depends on its index. The results live in the masks and transforms of the world's
 * registry, where the accessors read them back.
 */
#include "viewporteditors/src/DuplicationPreview.h"

#include "renderer/src/CameraMath.h"
#include "renderer/src/CollisionSystem.h"
#include "renderer/src/Events.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/Renderable.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"
#include "viewporteditors/src/RenderableDotPreview.h"

#include <Eigen/Geometry>
#include <Eigen/LU>
#include <algorithm>
#include <vector>

namespace Qvx {

namespace {

// The paintable mesh's collision filter.
constexpr uint32_t kPaintableFilter = 64;
const float kSmallestLift = 1.1920929e-7f;

struct Dot
{
    // The renderable goes first when the dot is destroyed.
    ~Dot()
    {
        // The entity carries a borrowed handle to the renderable, so it is released before the
        // object behind that handle is freed.
        entity.reset();
        renderable.reset();
    }
    std::unique_ptr<RenderableDotPreview> renderable;
    ecs::ScopedEntity entity;
};

// A hit in world space: the shapes answer in their entity's frame.
Eigen::Vector3f worldPosition(const CollisionSystem::QueryResult3D& hit)
{
    const ecs::EntityRef& entity = hit.entity;
    // Without a world, or without a transform on the entity, the position is returned as it is and
    // so counts as world space already.
    if (entity.world)
        if (const auto* transform = entity.world->registry.try_get<ecs::Transform<>>(entity.entity))
            return (transform->world() * hit.surface.position.homogeneous()).hnormalized();
    return hit.surface.position;
}

} // namespace

struct DuplicationPreview::Impl_
{
    explicit Impl_(ecs::World& w)
        : world(w)
    {
    }

    // The dot owns its renderable and the entity only borrows it, so the dot has to live as long
    // as its entity. Scene dots get a 3D transform and have their mode chosen at each draw; UV
    // dots get a 2D transform and stay in mode 1.
    std::unique_ptr<Dot> makeDot(bool scene)
    {
        auto dot = std::unique_ptr<Dot>(new Dot { std::make_unique<RenderableDotPreview>(), ecs::ScopedEntity(world) });
        ecs::Registry& registry = world.registry;
        ecs::Mask& mask = registry.emplace<ecs::Mask>(dot->entity.entity(), scene ? ecs::Scene3D : ecs::Scene2D);
        // Hidden until a pass finds a place for it.
        mask.enabled = false;
        if (scene) {
            registry.emplace<ecs::Transform<>>(dot->entity.entity());
        } else {
            registry.emplace<ecs::Transform2D>(dot->entity.entity());
            dot->renderable->setMode(1);
        }
        registry.emplace<ecs::Handle<K7Renderer::Renderable>>(
            dot->entity.entity(), ecs::Handle<K7Renderer::Renderable>::borrowed(dot->renderable.get()));
        return dot;
    }

    void resize(std::vector<std::unique_ptr<Dot>>& dots, unsigned count, bool scene)
    {
        // With an unchanged count the entities are kept, along with their last visibility and
        // placement.
        if (dots.size() == count)
            return;
        dots.clear();
        for (unsigned i = 0; i < count; ++i)
            dots.push_back(makeDot(scene));
    }

    ecs::Mask& maskOf(const Dot& dot) { return world.registry.get<ecs::Mask>(dot.entity.entity()); }

    void hide(const std::vector<std::unique_ptr<Dot>>& dots)
    {
        for (const auto& dot : dots)
            maskOf(*dot).enabled = false;
    }

    // Seen from the eye when the first thing the eye's ray meets is P itself, within 1 %.
    bool visibleFrom(const Eigen::Vector3f& eye, const Eigen::Vector3f& p)
    {
        // This takes the default filter, not the paintable one, so kPaintableFilter does not
        // decide what can stand in the way.
        const auto hit = CollisionSystem::queryRayNearest(
            world, Ray { eye, (p - eye).normalized() }, CollisionSystem::MaskFilter());
        if (!hit)
            return true;
        const Eigen::Vector3f h = worldPosition(*hit);
        // The squared form of |h - p| <= 0.01 * min(|h|, |p|). The tolerance grows with the
        // distance from the world origin, not from the eye: for points 5 units from the origin it
        // is 0.05.
        return (h - p).squaredNorm() <= 0.0001f * std::min(h.squaredNorm(), p.squaredNorm());
    }

    void scenePass(const ViewerAboutToDrawEvent& event, bool show, const Eigen::Matrix4f& inverse)
    {
        if (!event.toolPreviewVisible || !show) {
            hide(sceneDots);
            return;
        }
        // Depths 0 and 1 under the cursor give the two ends of the line of sight; the near end
        // also serves as the eye for visibleFrom().
        const Eigen::Vector3f nearPoint = ecs::unproject(event.cursor, 0.f, event.camera).hnormalized();
        const Eigen::Vector3f farPoint = ecs::unproject(event.cursor, 1.f, event.camera).hnormalized();
        Ray ray { nearPoint, (farPoint - nearPoint).normalized() };
        const CollisionSystem::MaskFilter filter = CollisionSystem::allBits(kPaintableFilter);
        for (const auto& dot : sceneDots) {
            // The ray is turned in place and carried on, so the first dot gets one turn and the
            // last as many as there are dots. With a 90 degree step and four dots the turns are
            // 90, 180, 270 and 360, and the last dot lands under the cursor itself.
            ray.origin = (inverse * ray.origin.homogeneous()).hnormalized();
            // A direction takes only the linear part, since a translation must not change it.
            ray.direction = (inverse.topLeftCorner<3, 3>() * ray.direction).eval();
            const auto hit = CollisionSystem::queryRayNearest(world, ray, filter);
            maskOf(*dot).enabled = hit.has_value();
            if (!hit)
                continue;
            const Eigen::Vector3f p = worldPosition(*hit);
            dot->renderable->setColors(color, PaintData::Float3(0.f, 0.f, 0.f));
            // Tested from the near point of the unturned cursor ray, because the view itself does
            // not turn with the duplicates.
            dot->renderable->setMode(visibleFrom(nearPoint, p) ? 1 : 0);
            Eigen::Matrix4f placement = Eigen::Matrix4f::Identity();
            placement.block<3, 1>(0, 3) = p;
            world.registry.get<ecs::Transform<>>(dot->entity.entity()).local = placement;
        }
    }

    void uvPass(const ViewerAboutToDrawEvent& event, bool show, const Eigen::Matrix4f& inverse)
    {
        if (!event.toolPreviewVisible || !show) {
            hide(uvDots);
            return;
        }
        const std::optional<CollisionSystem::QueryResult> picked
            = CollisionSystem::pick(event.camera, event.cursor, kPaintableFilter);
        if (!picked)
            return;
        // The UV view picks in 2D: its mesh shapes answer with the surface under the point, in the mesh's frame,
        // which is the painted scene's (its meshes are not moved). A 3D answer is taken to world space.
        std::optional<CollisionSystem::SurfaceHit> start;
        Eigen::Vector3f position;
        if (const auto* surface = boost::get<CollisionSystem::QueryResult3D>(&*picked)) {
            start = surface->surface;
            position = worldPosition(*surface);
        } else if (const auto* flat = boost::get<CollisionSystem::QueryResult2D>(&*picked)) {
            start = flat->hit.surface;
            if (start)
                position = start->position;
        }
        // position is set only along with start, so this return also keeps it from being read
        // unset.
        if (!start)
            return;
        const CollisionSystem::SurfaceHit& hit = *start;
        const Eigen::Vector3f normal = hit.normal.normalized();
        float lift = kSmallestLift;
        if (hit.face) {
            const MeshFace& face = hit.face->meshFace;
            Eigen::Vector3f corners[3];
            for (uint32_t c = 0; c < 3; ++c) {
                const Vec3 p = face.vertexIndex(c).position();
                corners[c] = Eigen::Vector3f(p[0], p[1], p[2]);
            }
            // Half the cross product is the triangle's area, and its square root is a length that
            // follows the triangle's size: perpendicular legs of 2 and 2 give an area of 2 and a
            // lift of about 1.41.
            lift = std::sqrt(0.5f * (corners[1] - corners[0]).cross(corners[2] - corners[0]).norm());
        }
        // Starts above the picked point and looks back down at it. Each turned copy looks at the
        // matching duplicate in the same way.
        Ray ray { position + lift * normal, -normal };
        const CollisionSystem::MaskFilter filter = CollisionSystem::allBits(kPaintableFilter);
        for (const auto& dot : uvDots) {
            ray.origin = (inverse * ray.origin.homogeneous()).hnormalized();
            ray.direction = (inverse.topLeftCorner<3, 3>() * ray.direction).eval();
            const auto found = CollisionSystem::queryRayNearest(world, ray, filter);
            maskOf(*dot).enabled = found.has_value();
            if (!found)
                continue;
            dot->renderable->setColors(color, PaintData::Float3(0.f, 0.f, 0.f));
            Eigen::Matrix3f placement = Eigen::Matrix3f::Identity();
            // The dot's place in the UV view is the texture coordinate of the 3D hit, written to
            // the translation column of the 3x3 matrix.
            placement(0, 2) = found->surface.uv.x();
            placement(1, 2) = found->surface.uv.y();
            world.registry.get<ecs::Transform2D>(dot->entity.entity()).local = placement;
        }
    }

    ecs::World& world;
    std::vector<std::unique_ptr<Dot>> sceneDots;
    std::vector<std::unique_ptr<Dot>> uvDots;
    PaintData::Float3 color { 1.f, 0.f, 0.f };
    DuplicationPreviewMode mode = DuplicationPreviewMode::HiddenWhilePainting;
};

DuplicationPreview::DuplicationPreview(ecs::World& world)
    : impl_(std::make_unique<Impl_>(world))
{
}

// Defined here because unique_ptr needs the complete Impl_ to delete it.
DuplicationPreview::~DuplicationPreview() = default;

void DuplicationPreview::update(unsigned count, const Eigen::Matrix4f& duplicate, const ViewerAboutToDrawEvent& event)
{
    Impl_& d = *impl_;
    // Both lists are resized before the early return, so a count of 0 removes the dots.
    d.resize(d.sceneDots, count, true);
    d.resize(d.uvDots, count, false);
    // HiddenWhilePainting shows the dots only while the event reports no editing; Hidden matches
    // neither case.
    const bool show = (d.mode == DuplicationPreviewMode::HiddenWhilePainting && !event.editing)
        || d.mode == DuplicationPreviewMode::Always;
    const uint32_t layers = event.cameraLayers();
    if (count == 0 || (layers & (ecs::Scene3D | ecs::Scene2D)) == 0)
        return;
    // The step matrix has to be invertible. It is inverted once per draw and applied again for
    // each dot.
    const Eigen::Matrix4f inverse = duplicate.inverse();
    // A view with both layers is treated as a 3D view.
    if (layers & ecs::Scene3D)
        d.scenePass(event, show, inverse);
    else
        d.uvPass(event, show, inverse);
}

void DuplicationPreview::setColor(const PaintData::Float3& color)
{
    impl_->color = color;
}

void DuplicationPreview::setMode(DuplicationPreviewMode mode)
{
    impl_->mode = mode;
}

unsigned DuplicationPreview::dotCount() const
{
    // update() gives both lists the same length, so this counts the UV dots too.
    return unsigned(impl_->sceneDots.size());
}

// An index past the end throws, here and in the other dot accessors, since they go through at().
bool DuplicationPreview::isSceneDotVisible(unsigned index) const
{
    return impl_->maskOf(*impl_->sceneDots.at(index)).enabled;
}

// Gives the translation last written, so a hidden dot still reports its former place.
Eigen::Vector3f DuplicationPreview::sceneDotPosition(unsigned index) const
{
    return impl_->world.registry.get<ecs::Transform<>>(impl_->sceneDots.at(index)->entity.entity())
        .local.block<3, 1>(0, 3);
}

int DuplicationPreview::sceneDotMode(unsigned index) const
{
    return impl_->sceneDots.at(index)->renderable->mode();
}

bool DuplicationPreview::isUvDotVisible(unsigned index) const
{
    return impl_->maskOf(*impl_->uvDots.at(index)).enabled;
}

Eigen::Vector2f DuplicationPreview::uvDotPosition(unsigned index) const
{
    const Eigen::Matrix3f& local
        = impl_->world.registry.get<ecs::Transform2D>(impl_->uvDots.at(index)->entity.entity()).local;
    return Eigen::Vector2f(local(0, 2), local(1, 2));
}

} // namespace Qvx
