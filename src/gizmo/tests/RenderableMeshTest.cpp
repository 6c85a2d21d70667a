// RenderableMesh: its colours, the six draws it appends, the retry while its programs do not build, and what
// the draws leave in an RGBA8 + depth target when the pass driver executes them over a scene quad that hides
// the right half of a square gizmo mesh.

#include "gizmo/src/RenderableMesh.h"

#include "GizmoTestSupport.h"
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglStates.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/DrawQueues.h"

#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

using K7Renderer::DrawItem;
using K7Renderer::DrawList;

// Checks a gizmo mesh at three levels: its colours and bounds as plain values, the draw items that
// render appends to a DrawList, and the pixels those items leave once drawQueues executes them.
// The GL tests share a fixture holding a square mesh, a camera and the DrawParameters passed to
// render. Recording and executing are separate steps, so the items can be inspected without a
// render target. The pixel test draws an occluding quad with depth before the gizmo, because the
// split into a visible and a hidden part depends on the depth already stored.
TEST(RenderableMeshColours, TheHiddenFillIsDerivedFromTheVisibleOne)
{
    RenderableMesh mesh;
    EXPECT_EQ(mesh.fillColor(), Eigen::Vector4f(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_EQ(mesh.occludedColor(), Eigen::Vector4f::Zero());
    EXPECT_FALSE(mesh.bounds());
    mesh.setColor(Eigen::Vector4f(0.4f, 0.8f, 1.f, 1.f));
    // Red, green and blue are 0.75 of the fill, so 0.4 becomes 0.3, while alpha drops from 1 to
    // 0.2.
    EXPECT_TRUE(mesh.occludedColor().isApprox(Eigen::Vector4f(0.3f, 0.6f, 0.75f, 0.2f)));
    const Eigen::AlignedBox3f box(Eigen::Vector3f(-1, -1, -1), Eigen::Vector3f(1, 1, 1));
    // The bounds do not depend on the mesh: a box given with a null mesh is still reported.
    mesh.setMesh(nullptr, box);
    ASSERT_TRUE(mesh.bounds());
    mesh.setMesh(nullptr);
    EXPECT_FALSE(mesh.bounds()) << "the one-argument form forgets the bounds";
}

constexpr int kSize = 128;

class RenderableMeshFixture : public GizmoTest::GizmoGlFixture
{
protected:
    void SetUp() override
    {
        GizmoGlFixture::SetUp();
        context = std::make_unique<OglUtils::OglContextData>();
        // A square of half-size 0.5 in the z = 0 plane of its frame, facing +z.
        square = OGLHelpers::createPositionMesh(
            { -0.5f, -0.5f, 0.f, 0.5f, -0.5f, 0.f, 0.5f, 0.5f, 0.f, -0.5f, 0.5f, 0.f }, { 0, 1, 2, 0, 2, 3 });
        ASSERT_TRUE(square);
        // The cast assigns the projection part of the camera alone, so the view and viewport set
        // below are separate members that must be filled in too.
        static_cast<ecs::CameraProjection&>(camera) = K7Renderer::makePerspective(float(M_PI / 4), 1.f, 0.1f, 100.f);
        // The view takes world points into camera space, so the camera pose built by lookAt is
        // inverted.
        camera.view
            = GizmoTest::lookAt(Eigen::Vector3f(0, 0, 3), Eigen::Vector3f::Zero(), Eigen::Vector3f::UnitY()).inverse();
        camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        parameters.camera = camera;
    }
    void TearDown() override
    {
        // The mesh goes before the context data. Left to the destructors the order would be the
        // opposite, since members are destroyed in reverse order of declaration and context is
        // declared after square.
        square.reset();
        context.reset();
    }

    std::unique_ptr<OGLHelpers::OglMesh> square;
    std::unique_ptr<OglUtils::OglContextData> context;
    K7Renderer::Camera camera;
    K7Renderer::DrawParameters parameters;
};

TEST_F(RenderableMeshFixture, AppendsSixDrawsInOrderWithTheModelBoundsAndNothingWithoutAMesh)
{
    RenderableMesh empty;
    DrawList list;
    // A default-constructed mesh has nothing to draw. The loop looks through all the buckets, so
    // an item filed under a wrong one would show as well, and the same list is then reused for the
    // real mesh.
    empty.render(list, parameters, *context);
    for (const auto& bucket : list.buckets)
        EXPECT_TRUE(bucket.empty());

    RenderableMesh mesh(
        square.get(), Eigen::AlignedBox3f(Eigen::Vector3f(-0.5f, -0.5f, 0.f), Eigen::Vector3f(0.5f, 0.5f, 0.f)));
    parameters.transform = Eigen::Matrix4f::Identity();
    // The item bounds must be in world space: moving the box by 2 along x turns its range -0.5 to
    // 0.5 into 1.5 to 2.5.
    parameters.transform.block<3, 1>(0, 3) = Eigen::Vector3f(2, 0, 0);
    mesh.render(list, parameters, *context);
    const std::vector<DrawItem>& items = list.buckets[RenderableMesh::kBucket];
    ASSERT_EQ(items.size(), 6u);
    // Items 0, 2 and 3 are the first to use each program, and serve as the reference for the order
    // of all six.
    const OglUtils::OglProgram* fill = items[0].program;
    const OglUtils::OglProgram* contour = items[2].program;
    const OglUtils::OglProgram* white = items[3].program;
    ASSERT_TRUE(fill && contour && white);
    EXPECT_NE(fill, contour);
    EXPECT_NE(contour, white);
    const OglUtils::OglProgram* expected[6] = { fill, fill, contour, white, contour, contour };
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(items[i].program, expected[i]) << i;
        EXPECT_EQ(std::get<const OglUtils::OglMesh*>(items[i].geometry), square.get());
        EXPECT_EQ(items[i].primitive, uint32_t(GL_TRIANGLES));
        EXPECT_TRUE(items[i].bounds.min().isApprox(Eigen::Vector3f(1.5f, -0.5f, 0.f))) << items[i].bounds.min();
        EXPECT_TRUE(items[i].bounds.max().isApprox(Eigen::Vector3f(2.5f, 0.5f, 0.f)));
        OglUtils::OglStates states;
        items[i].setStates(&states);
        // GL writes depth only while the depth test is on and the depth mask is set, so an item
        // may have either one but not both.
        EXPECT_FALSE(states.has(OglUtils::OglStates::DepthTest) && states.depthMask) << "never writes depth";
    }
    RenderableMesh unbounded(square.get());
    DrawList other;
    unbounded.render(other, parameters, *context);
    ASSERT_EQ(other.buckets[RenderableMesh::kBucket].size(), 6u);
    EXPECT_TRUE(other.buckets[RenderableMesh::kBucket][0].bounds.isEmpty());
    // Another technique than shading draws nothing.
    DrawList shadow(K7Renderer::Shadow);
    // This mesh drew six items into the earlier list, so the empty bucket here comes from the
    // list's technique alone.
    mesh.render(shadow, parameters, *context);
    EXPECT_TRUE(shadow.buckets[RenderableMesh::kBucket].empty());
}

TEST_F(RenderableMeshFixture, AsksForItsProgramsAgainUntilTheyBuild)
{
    RenderableMesh mesh(square.get());
    // With the resources gone render appends nothing. The same mesh object is asked again after
    // they return, so its six items show that it did not remember the failure.
    unregisterGizmoResources();
    DrawList list;
    mesh.render(list, parameters, *context);
    EXPECT_TRUE(list.buckets[RenderableMesh::kBucket].empty());
    registerGizmoResources();
    mesh.render(list, parameters, *context);
    EXPECT_EQ(list.buckets[RenderableMesh::kBucket].size(), 6u);
}

const char kFlatVertex[] = R"(#version 330
in vec3 in_position;
uniform mat4 mvp;
void main() { gl_Position = mvp * vec4(in_position, 1.0); }
)";
const char kFlatFragment[] = R"(#version 330
uniform vec4 color;
out vec4 ocolor0;
void main() { ocolor0 = color; }
)";

// Channels are int rather than bytes so that the failure messages print numbers and not
// characters.
struct Rgba
{
    int r, g, b, a;
};

TEST_F(RenderableMeshFixture, OutlinesTheVisiblePartInBlackAndShowsTheHiddenPartFaintWithAGreyOutline)
{
    const GizmoTest::ColorDepthTarget target(*context, kSize);
    const OglUtils::OglTexture& color = target.color;
    const OglUtils::OglTexture& depth = target.depth;
    const K7Renderer::FrameDescription& frame = target.frame;
    const float background[4] = { 0.1f, 0.1f, 0.1f, 1.f };
    frame.clear(*context, background, 1.f, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The scene: a quad at z = 0.5 over the right half of the view, written with depth.
    const std::unique_ptr<OGLHelpers::OglMesh> quad = OGLHelpers::createPositionMesh(
        { 0.f, -3.f, 0.5f, 3.f, -3.f, 0.5f, 3.f, 3.f, 0.5f, 0.f, 3.f, 0.5f }, { 0, 1, 2, 0, 2, 3 });
    const OglUtils::OglProgram* flat
        = context->programCache.program(kFlatVertex, kFlatFragment, OglUtils::defaultVertexAttributes());
    ASSERT_TRUE(flat && flat->isLinked());
    const Eigen::Matrix4f viewProjection = camera.projection * camera.view;
    DrawList scene;
    DrawItem item;
    item.geometry = static_cast<const OglUtils::OglMesh*>(quad.get());
    item.program = flat;
    // The matrix is captured by value because the callback runs later, inside drawQueues.
    item.setUniforms = [viewProjection](OglUtils::OglProgram::Binder& binder, K7Renderer::TexturesBinder&,
                           const K7Renderer::RendererParameters&) {
        const float quadColor[4] = { 0.9f, 0.3f, 0.3f, 1.f };
        OglUtils::setMat4(binder.uniform("mvp"), viewProjection.data());
        OglUtils::setVec4(binder.uniform("color"), quadColor);
    };
    // The test must be on for the quad to leave any depth: GL skips depth writes while it is off.
    item.setStates = [](OglUtils::OglStates* s) { s->set(OglUtils::OglStates::DepthTest, true); };
    scene.add(2, std::move(item));
    const K7Renderer::FrameRenderParameters passParameters;
    K7Renderer::drawQueues(scene, 0, 8, camera, frame, passParameters, *context);

    // Returns the depth texture as integers, so the comparison before and after the gizmo is exact
    // and needs no tolerance.
    auto readDepth = [&] {
        std::vector<uint32_t> values(size_t(kSize * kSize));
        glBindTexture(GL_TEXTURE_2D, depth.id);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, values.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return values;
    };
    const std::vector<uint32_t> depthBefore = readDepth();

    RenderableMesh mesh(
        square.get(), Eigen::AlignedBox3f(Eigen::Vector3f(-0.5f, -0.5f, 0.f), Eigen::Vector3f(0.5f, 0.5f, 0.f)));
    mesh.setColor(Eigen::Vector4f(0.2f, 0.6f, 0.9f, 1.f));
    // Identity keeps the square at z = 0, 3 units from the camera and behind the quad, which is
    // 2.5 units away. On the left half the depth is still the cleared 1, so the square is visible
    // there.
    parameters.transform = Eigen::Matrix4f::Identity();
    DrawList gizmo;
    mesh.render(gizmo, parameters, *context);
    K7Renderer::drawQueues(gizmo, 0, 8, camera, frame, passParameters, *context);

    EXPECT_EQ(readDepth(), depthBefore) << "the gizmo leaves the depth buffer as it was";
    const std::vector<uint8_t> pixels = GizmoTest::readRgba(color.id, kSize);
    auto at = [&](int x, int row) {
        const uint8_t* p = &pixels[size_t((row * kSize + x) * 4)];
        return Rgba { p[0], p[1], p[2], p[3] };
    };
    // Two levels of slack per channel absorb rounding, for instance 0.1 x 255 = 25.5 against the
    // expected 26.
    auto near = [](const Rgba& c, const Rgba& expected) {
        return std::abs(c.r - expected.r) <= 2 && std::abs(c.g - expected.g) <= 2 && std::abs(c.b - expected.b) <= 2
            && std::abs(c.a - expected.a) <= 2;
    };
    const Rgba backgroundPixel { 26, 26, 26, 255 };
    const Rgba quadPixel { 230, 77, 77, 255 };
    const Rgba visibleFill { 51, 153, 230, 255 };
    // Hidden: the premultiplied (0.75 c, 0.2) over the quad.
    const Rgba hiddenFill { 191, 84, 96, 255 };
    const Rgba black { 0, 0, 0, 0 };
    const Rgba grey { 128, 128, 128, 128 };

    const int row = kSize / 2;
    int x = 0;
    // Walks right from the border to the first pixel that is not background. If the gizmo drew
    // nothing, the walk would end at the quad near column 64 and the assertion below would stop
    // the test.
    while (x < kSize && near(at(x, row), backgroundPixel))
        ++x;
    ASSERT_LT(x, kSize / 2) << "the visible half starts left of the centre";
    EXPECT_TRUE(near(at(x, row), black)) << "a black outline with alpha 0: " << at(x, row).r << "," << at(x, row).a;
    EXPECT_TRUE(near(at(x + 1, row), visibleFill)) << "one pixel wide, then the opaque fill";
    EXPECT_TRUE(near(at(kSize / 2 - 4, row), visibleFill));
    int right = kSize - 1;
    // The same walk from the right border over the quad's colour; with no outline it would run to
    // the quad's left side and fail the assertion.
    while (right > 0 && near(at(right, row), quadPixel))
        --right;
    ASSERT_GT(right, kSize / 2);
    EXPECT_TRUE(near(at(right, row), grey)) << at(right, row).r << "," << at(right, row).a;
    // The hidden colour is 0.75 of the fill, (0.15, 0.45, 0.675), weighted by 0.2, and the quad
    // keeps 0.8. Red is 0.2 x 0.15 x 255 + 0.8 x 229.5 = 7.65 + 183.6, about 191.
    EXPECT_TRUE(near(at(right - 1, row), hiddenFill)) << at(right - 1, row).r << "," << at(right - 1, row).g;
    // Four pixels from the centre column keeps the sample away from the seam between the two
    // halves.
    EXPECT_TRUE(near(at(kSize / 2 + 4, row), hiddenFill));
    EXPECT_TRUE(near(at(x - 1, row), backgroundPixel)) << "nothing outside the outline";
    EXPECT_TRUE(near(at(right + 1, row), quadPixel));
}

} // namespace
} // namespace Qvx
