/*
 * Draws a small axis cross with letters in the lower right corner of a viewport, turned like the
 * scene camera. The first draw creates the GL buffers; each draw then derives a corner camera from
 * the caller's parameters, queues the shafts with the rotated view and afterwards the letters with
 * an unrotated one. Both go through a single AxisMaterial, which turns its current transform and
 * colour into a self-contained draw item. Nothing is drawn immediately: the items carry callbacks
 * that set uniforms and states when the list is executed.
 */
#include "painteditor/src/OrientationWidget.h"

#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OglProgram.h"
#include "oglutils/src/OglStates.h"
#include "painteditor/src/DefaultToolResources.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawItem.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/Mask.h"
#include "renderer/src/RenderableEntity.h"
#include "renderer/src/World.h"

#include <cmath>
#include <vector>

namespace Qvx {

namespace {

constexpr int kBucket = 6;
// Distance from the corner camera to the point where the axes meet.
constexpr float kDepth = 3.f;
// Shafts end at 1, so the letters sit 0.1 beyond the tips.
constexpr float kLetterDistance = 1.1f;

// One axis along +z from 0 to 1: the cap at 0 and the four sides; the far end stays open.
const std::vector<float> kShaftVertices = { -0.03f, -0.03f, 0.f, 0.03f, -0.03f, 0.f, 0.03f, 0.03f, 0.f, -0.03f, 0.03f,
    0.f, -0.03f, -0.03f, 1.f, 0.03f, -0.03f, 1.f, 0.03f, 0.03f, 1.f, -0.03f, 0.03f, 1.f };
// Ten triangles: two for the cap, then two for each of the four sides.
const std::vector<uint32_t> kShaftIndices
    = { 0, 1, 2, 0, 2, 3, 0, 1, 5, 0, 5, 4, 1, 2, 6, 1, 6, 5, 2, 3, 7, 2, 7, 6, 3, 0, 4, 3, 4, 7 };

struct Letter
{
    // Decides how the points are read: GL_LINES takes them in pairs as separate strokes,
    // GL_LINE_STRIP joins each to the one before.
    GLenum primitive;
    std::vector<float> points; // x, y pairs in the letter's plane
};

// X, Y, Z, U, V. X and Z are centred on their origin; Y, U and V extend to its right.
const Letter kLetters[] = {
    { GL_LINES, { -0.12f, -0.2f, 0.12f, 0.2f, -0.12f, 0.2f, 0.12f, -0.2f } },
    { GL_LINES, { 0.f, 0.2f, 0.12f, 0.f, 0.24f, 0.2f, 0.12f, 0.f, 0.12f, -0.2f, 0.12f, 0.f } },
    { GL_LINE_STRIP, { -0.12f, 0.2f, 0.12f, 0.2f, -0.12f, -0.2f, 0.12f, -0.2f } },
    { GL_LINE_STRIP, { 0.024f, 0.2f, 0.024f, -0.12f, 0.06f, -0.2f, 0.204f, -0.2f, 0.24f, -0.12f, 0.24f, 0.2f } },
    { GL_LINE_STRIP, { 0.f, 0.2f, 0.12f, -0.2f, 0.24f, 0.2f } },
};
// The order has to match kLetters, and X, Y, Z have to stay 0, 1, 2 because the drawing code uses
// the axis number as a letter index.
enum LetterIndex
{
    LetterX,
    LetterY,
    LetterZ,
    LetterU,
    LetterV,
    LetterCount
};

// Puts each pair on the plane z = 0: four points, 8 floats, become 12. An odd last value is
// dropped.
std::vector<float> withZ(const std::vector<float>& points)
{
    std::vector<float> out;
    out.reserve(points.size() / 2 * 3);
    for (size_t i = 0; i + 1 < points.size(); i += 2)
        out.insert(out.end(), { points[i], points[i + 1], 0.f });
    return out;
}

K7Renderer::Region pixelRect(const K7Renderer::FrameDescription* frame, const K7Renderer::Camera& camera)
{
    return frame ? frame->toPixelRect(camera) : camera.viewport;
}

// The shaft model lies along +z, so the third argument is the direction it ends up pointing in;
// columns(x, z, y) lays it along +y.
Eigen::Matrix4f columns(const Eigen::Vector3f& x, const Eigen::Vector3f& y, const Eigen::Vector3f& z)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m.block<3, 1>(0, 0) = x;
    m.block<3, 1>(0, 1) = y;
    m.block<3, 1>(0, 2) = z;
    return m;
}

struct AxisParameters
{
    std::array<float, 4> color;
    Eigen::Matrix4f transform;
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

} // namespace

struct AxisMaterial::Impl_
{
    const OglUtils::OglProgram* program = nullptr; // the context's program cache owns it
    Eigen::Matrix4f model = Eigen::Matrix4f::Identity();
    std::array<float, 4> color { { 0.f, 0.f, 0.f, 0.f } };
    Eigen::Matrix4f transform = Eigen::Matrix4f::Identity();
    // The matrices are fixed-size Eigen types that may need stricter alignment than plain new
    // gives; this supplies a suitable operator new for make_unique.
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

AxisMaterial::AxisMaterial()
    : impl_(std::make_unique<Impl_>())
{
}

AxisMaterial::~AxisMaterial() = default;

void AxisMaterial::setTransform(const Eigen::Matrix4f& model)
{
    impl_->model = model;
}

void AxisMaterial::setColor(const std::array<float, 4>& rgba)
{
    impl_->color = rgba;
}

void AxisMaterial::draw(K7Renderer::DrawList& list, int bucket, const K7Renderer::DrawParameters& parameters,
    const K7Renderer::FrameDescription* frame, const K7Renderer::DrawItem& item, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    // Loaded on the first draw, when a context is at hand. After a failure the pointer stays null,
    // so the next draw tries again.
    if (!d.program) {
        d.program = K7Renderer::loadRenderableProgram(QStringLiteral("orientationWidget"), context);
        if (!d.program)
            return; // the loader logged why
    }
    // Applied from right to left to column vectors: model, then view, then projection.
    d.transform = parameters.camera.projection * parameters.camera.view * d.model;
    K7Renderer::DrawItem copy = item;
    copy.program = d.program;
    // The item needs its own copy of the values. The same material is given a new colour and
    // transform for the next axis before the list is executed, so a callback reading the material
    // would show the last axis everywhere.
    const auto uniforms = std::make_shared<const AxisParameters>(AxisParameters { d.color, d.transform });
    copy.setUniforms = [uniforms](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                           const K7Renderer::RendererParameters&) {
        OglUtils::setMat4(binder.uniform("transform"), uniforms->transform.data());
        OglUtils::setVec4(binder.uniform("color"), uniforms->color.data());
    };
    const bool triangles = item.primitive == GL_TRIANGLES;
    // Worked out now and captured by value, since the frame and camera belong to the caller and
    // may be gone when the callback runs.
    const K7Renderer::Region pixels = pixelRect(frame, parameters.camera);
    copy.setStates = [triangles, pixels](OglUtils::OglStates* states) {
        // Anything but triangles is a letter. Smoothed lines need blending for their soft edges,
        // and they write no depth, so those edges cannot hide what is drawn later.
        if (!triangles) {
            glLineWidth(1.f);
            states->set(OglUtils::OglStates::Blend, true);
            states->set(OglUtils::OglStates::LineSmooth, true);
            states->setBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            states->depthMask = false;
        }
        // The region holds two corners while the GL viewport wants an origin and a size, hence the
        // differences.
        states->viewport = { pixels.min().x(), pixels.min().y(), pixels.max().x() - pixels.min().x(),
            pixels.max().y() - pixels.min().y() };
    };
    list.add(bucket, std::move(copy));
}

struct OrientationWidget::Impl_
{
    std::unique_ptr<OglUtils::OglMesh> shaft;
    std::array<std::unique_ptr<OglUtils::VertexBuffer>, LetterCount> letters;
    AxisMaterial material;
    // Its projection part alone is used; viewport and view come from the caller at each draw.
    K7Renderer::Camera camera;
    bool initialized = false;
    ecs::ScopedEntity entity;

    Impl_(ecs::World& world, OrientationWidget* widget)
        : entity(K7Renderer::registerRenderable(world, widget, 12u, K7Renderer::RenderableSpace::Also3D))
    {
    }

    // Creates GL buffers, so it runs from draw and not from the constructor, where no context is
    // passed in.
    void initialize()
    {
        shaft = OGLHelpers::createPositionMesh(kShaftVertices, kShaftIndices);
        for (int i = 0; i < LetterCount; ++i)
            letters[size_t(i)] = OGLHelpers::createPositionBuffer(withZ(kLetters[i].points));
        static_cast<K7Renderer::Projection&>(camera) = K7Renderer::makePerspective(0.12566371f, 1.f, 2.f, 4.f);
        // Transposed to suit the column-vector product in AxisMaterial::draw.
        camera.projection.transposeInPlace();
        initialized = true;
    }
    EIGEN_MAKE_ALIGNED_OPERATOR_NEW
};

OrientationWidget::OrientationWidget(ecs::World& world)
{
    initPaintEditorResources();
    impl_ = std::make_unique<Impl_>(world, this);
}

OrientationWidget::~OrientationWidget()
{
    // Takes the widget out of the world first, so it is no longer registered while its buffers are
    // destroyed.
    impl_->entity.reset();
}

void OrientationWidget::setVisible(bool visible)
{
    const ecs::ScopedEntity& entity = impl_->entity;
    if (entity.world())
        entity.world()->registry.get<ecs::Mask>(entity.entity()).enabled = visible;
}

Eigen::Matrix4f OrientationWidget::projection()
{
    // Has to use the same arguments and transpose as initialize(), or it would no longer describe
    // what is drawn.
    return K7Renderer::makePerspective(0.12566371f, 1.f, 2.f, 4.f).projection.transpose();
}

void OrientationWidget::draw(
    K7Renderer::DrawList& list, const K7Renderer::DrawParameters& parameters, OglUtils::OglContextData& context)
{
    Impl_& d = *impl_;
    if (!d.initialized)
        d.initialize();
    // Set-up is attempted once; if it produced no shaft, nothing is drawn from then on.
    if (!d.shaft)
        return;

    // A copy, so the caller's camera keeps its viewport and view.
    K7Renderer::DrawParameters corner = parameters;
    const int right = parameters.camera.viewport.max().x();
    // A square of kSize pixels against the right edge, starting at y = 0. With a right edge at 800
    // it spans x from 800 - kSize to 800.
    corner.camera.viewport
        = K7Renderer::Camera::Viewport(Eigen::Vector2i(right - kSize, 0), Eigen::Vector2i(right, kSize));
    // Assigns the Projection base alone; assigning the whole camera would overwrite the viewport
    // set just above.
    static_cast<K7Renderer::Projection&>(corner.camera) = d.camera;
    // The 3x3 part leaves out the translation, so moving the scene camera does not shift the
    // cross.
    const Eigen::Matrix3f rotation = parameters.camera.view.block<3, 3>(0, 0);
    corner.camera.view = Eigen::Matrix4f::Identity();
    corner.camera.view.block<3, 3>(0, 0) = rotation;
    // The camera looks along -z, so this puts the crossing point kDepth in front of it.
    corner.camera.view(2, 3) = -kDepth;

    const K7Renderer::FrameDescription* frame = parameters.frame;
    // When redrawing is limited to a rectangle that misses the corner, there is nothing to queue.
    if (frame && frame->hasScissor() && !frame->toPixelRect(corner.camera).intersects(frame->scissor))
        return;

    const bool is2D = (parameters.cameraMaskBits() & 8u) != 0;
    K7Renderer::DrawItem item;
    item.geometry = static_cast<const OglUtils::OglMesh*>(d.shaft.get());
    item.primitive = GL_TRIANGLES;
    const Eigen::Vector3f x = Eigen::Vector3f::UnitX(), y = Eigen::Vector3f::UnitY(), z = Eigen::Vector3f::UnitZ();
    struct Shaft
    {
        Eigen::Matrix4f model;
        std::array<float, 4> color;
    };
    // Later shafts cover earlier ones where they cross.
    const Shaft shafts[] = {
        { Eigen::Matrix4f::Identity(), { { 0.5f, 0.5f, 0.9f, 1.f } } },
        { columns(x, z, y), { { 0.5f, 0.9f, 0.5f, 1.f } } },
        { columns(z, y, x), { { 0.9f, 0.5f, 0.5f, 1.f } } },
    };
    // The z shaft is first in the table so that the 2D case can skip it by starting at 1, leaving
    // y and x.
    for (int i = is2D ? 1 : 0; i < 3; ++i) {
        d.material.setTransform(shafts[i].model);
        d.material.setColor(shafts[i].color);
        d.material.draw(list, kBucket, corner, frame, item, context);
    }

    // The letters stay upright: only their places follow the tips.
    d.material.setColor({ { 0.9f, 0.9f, 0.9f, 1.f } });
    // The shafts already hold their finished transforms, so changing the view here affects the
    // letters alone.
    corner.camera.view = Eigen::Matrix4f::Identity();
    corner.camera.view(2, 3) = -kDepth;
    const int axisCount = is2D ? 2 : 3;
    for (int axis = 0; axis < axisCount; ++axis) {
        const int letter = is2D ? (axis == 0 ? LetterU : LetterV) : axis;
        if (!d.letters[size_t(letter)])
            continue;
        Eigen::Matrix4f model = Eigen::Matrix4f::Identity();
        // Column n of the rotation is the direction of axis n as the camera sees it. Without
        // rotation the X letter goes to (1.1, 0, 0), which the view then moves to (1.1, 0, -3).
        model.block<3, 1>(0, 3) = kLetterDistance * rotation.col(axis);
        d.material.setTransform(model);
        item.geometry = static_cast<const OglUtils::VertexBuffer*>(d.letters[size_t(letter)].get());
        item.primitive = kLetters[letter].primitive;
        d.material.draw(list, kBucket, corner, frame, item, context);
    }
}

} // namespace Qvx
