/*
 * Checks the geometry that carries a stroke to placed stamps: the transforms of its duplicates,
 * the camera rays, the bilinear lookup in a scale map and the stamp frames. Most tests fill in a
 * DataStroke, have framesOf build one frame for the original plus one per copy, then pass a frame
 * or its camera to the function under test. A stamp frame is built in order: frameFromHit places
 * and orients it, followTangent may turn it, and finishFrame applies size and angle last. Expected
 * values are small enough to work out by hand and are compared with a tolerance where rounding
 * enters.
 */
#include "paintengine/src/strokes/EngineStampGeometry.h"

#include "paintdata/src/DataStrokes.h"
#include "paintengine/src/strokes/EngineStrokeDuplicate.h"
#include "paintengine/src/strokes/EngineStrokeView.h"
#include "paintengine/tests/support/SceneFixture.h"

#include <Eigen/Geometry>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx::PaintEngine {
namespace {

using PaintData::DataStroke;

// The tolerance is an absolute distance, so it suits the unit-sized vectors used here. A NaN
// component makes the comparison false and fails the check.
void expectNear(const Eigen::Vector3f& a, const Eigen::Vector3f& b, const char* what)
{
    EXPECT_LT((a - b).norm(), 1e-5f) << what << ": (" << a.transpose() << ") vs (" << b.transpose() << ")";
}

// Judges the single worst coefficient, so an error in one entry cannot be averaged away by the
// other fifteen.
void expectNearMatrix(const Eigen::Matrix4f& a, const Eigen::Matrix4f& b, const char* what)
{
    EXPECT_LT((a - b).cwiseAbs().maxCoeff(), 1e-5f) << what << ":\n" << a << "\nvs\n" << b;
}

// The ray tests depend on its numbers: a horizontal scale of 1.5 and a near plane at z = -0.1.
// Changing the fixture changes their expected values.
Eigen::Matrix4f perspective()
{
    return Test::perspectiveDownZ();
}

Eigen::Matrix4f rotationY(float radians)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m.topLeftCorner<3, 3>() = Eigen::AngleAxisf(radians, Eigen::Vector3f::UnitY()).toRotationMatrix();
    return m;
}

// Index 0 is the stroke itself and index i its i-th copy. The size comes from
// strokeDuplicateCount, not from the raw duplicateCount, so a clamped stroke gets at most 16
// frames. The camera of a frame lives in the returned vector, which must outlive references to it.
std::vector<EngineStrokeDuplicate> framesOf(const DataStroke& stroke)
{
    std::vector<EngineStrokeDuplicate> frames(strokeDuplicateCount(stroke) + 1);
    buildDuplicates(stroke, frames.data(), uint32_t(frames.size()));
    return frames;
}

TEST(EngineStrokeDuplicate, CopiesFollowThePowersOfTheDuplicateMatrix)
{
    const Eigen::Matrix4f mirrorX = Eigen::Vector4f(-1, 1, 1, 1).asDiagonal();
    struct Case
    {
        const char* name;
        int viewType;
        Eigen::Matrix4f D;
        uint32_t n;
        // One flag per frame with the original first, so it holds n + 1 entries.
        std::vector<bool> mirrored;
        // False for a matrix with no inverse, whose normal transform cannot be finite.
        bool finiteNormals;
    };
    const Case cases[] = {
        { "2-D, no copy", 0, Eigen::Matrix4f::Identity(), 0, { false }, true },
        { "mirror, one copy", 1, mirrorX, 1, { false, true }, true },
        // One mirror test for every copy: the identity D^2 is flagged as well.
        { "mirror, two copies", 1, mirrorX, 2, { false, true, true }, true },
        { "rotation, three copies", 1, rotationY(float(M_PI / 2)), 3, { false, false, false, false }, true },
        { "flattened axis", 0, Eigen::Vector4f(1, 0, 1, 1).asDiagonal(), 1, { false, false }, false },
    };
    for (const Case& c : cases) {
        DataStroke stroke;
        stroke.viewType = PaintData::DataViewType(c.viewType);
        stroke.viewMatrix = Eigen::Matrix4f::Identity();
        // A camera moved off the origin makes the order of the view product matter: with a
        // rotation, view * power and power * view differ.
        stroke.viewMatrix(2, 3) = -5.0f;
        stroke.projectionMatrix = perspective();
        stroke.duplicateMatrix = c.D;
        stroke.duplicateCount = c.n;
        const auto frames = framesOf(stroke);
        // Has to be an ASSERT, since the loop below indexes up to frame n and would read past a
        // shorter vector.
        ASSERT_EQ(frames.size(), c.n + 1) << c.name;
        Eigen::Matrix4f power = Eigen::Matrix4f::Identity();
        for (uint32_t i = 0; i <= c.n; ++i) {
            const EngineStrokeDuplicate& f = frames[i];
            EXPECT_EQ(f.isDuplicate, i > 0) << c.name << " frame " << i;
            EXPECT_EQ(f.mirrored, c.mirrored[i]) << c.name << " frame " << i;
            EXPECT_EQ(f.camera.has_value(), c.viewType == 1) << c.name << " frame " << i;
            if (i == 0)
                continue;
            // Updated after the skip of frame 0, so at frame i it holds D multiplied i times.
            power = power * c.D;
            expectNearMatrix(f.transform, power, c.name);
            if (c.finiteNormals) {
                // The product is the identity exactly when the normal transform is the inverse
                // transpose of the transform, which keeps normals perpendicular to surfaces.
                expectNearMatrix(f.normalTransform * f.transform.transpose(), Eigen::Matrix4f::Identity(), c.name);
            } else {
                EXPECT_FALSE(f.normalTransform.allFinite()) << c.name;
            }
            if (f.camera)
                expectNearMatrix(f.camera->view, Eigen::Matrix4f(stroke.viewMatrix * power), c.name);
        }
    }

    // The rotation's third copy is the rotation by 270 degrees; a mirror's normal transform is the mirror.
    DataStroke stroke;
    stroke.duplicateMatrix = rotationY(float(M_PI / 2));
    stroke.duplicateCount = 3;
    expectNearMatrix(framesOf(stroke)[3].transform, rotationY(float(3 * M_PI / 2)), "270 degrees");
    stroke.duplicateMatrix = mirrorX;
    stroke.duplicateCount = 1;
    expectNearMatrix(framesOf(stroke)[1].normalTransform, mirrorX, "mirror normals");
}

TEST(EngineStrokeDuplicate, MoreThanFifteenCopiesAreClamped)
{
    DataStroke stroke;
    // The limit, the first count past it, and a count that would turn negative if it were narrowed
    // to a signed 32-bit integer.
    for (uint32_t n : { 15u, 16u, 4000000000u }) {
        stroke.duplicateCount = n;
        EXPECT_EQ(strokeDuplicateCount(stroke), 15u) << n;
    }
    stroke.duplicateCount = 3;
    EXPECT_EQ(strokeDuplicateCount(stroke), 3u);
}

TEST(EngineStrokeView, CamerasAxesAndRays)
{
    DataStroke stroke;
    stroke.viewType = PaintData::DataViewType_3D;
    stroke.viewMatrix = Eigen::Matrix4f::Identity();
    stroke.projectionMatrix = perspective();
    const auto frames = framesOf(stroke);
    // The optional can be dereferenced because the view type is 3D; a 2D stroke has no camera in
    // its frames.
    const EngineStrokeView& cam = *frames[0].camera;
    expectNear(frames[0].axisX, { 1, 0, 0 }, "axisX");
    // The second axis points down the screen, hence the minus sign under an identity view.
    expectNear(frames[0].axisY, { 0, -1, 0 }, "axisY");
    expectNear(cam.viewDirection, { 0, 0, -1 }, "view direction");
    expectNear(cam.eye, { 0, 0, 0 }, "eye");
    EXPECT_TRUE(cam.perspective);

    // Perspective: from the eye, the centre of the screen looks along the view direction.
    const StrokeRay centre = strokeViewRay(cam, { 0.5f, 0.5f }, false);
    expectNear(centre.origin, { 0, 0, 0 }, "eye origin");
    expectNear(centre.direction, { 0, 0, -1 }, "centre direction");
    // The right edge at the near plane (z = -0.1): x = 0.1 / 1.5.
    const StrokeRay edge = strokeViewRay(cam, { 1.0f, 0.5f }, true);
    expectNear(edge.origin, { 0.1f / 1.5f, 0, -0.1f }, "near point");
    expectNear(edge.direction, Eigen::Vector3f(1.0f / 1.5f, 0, -1).normalized(), "edge direction");

    // Orthographic: the near-plane point and the view direction whatever nearOnly says.
    Eigen::Matrix4f ortho = Eigen::Matrix4f::Identity();
    // Worked through for screen x = 0.75: normalised x is 0.5, divided by 0.5 gives 1 in view
    // space, and the camera offset makes it 2 in the world. The near plane, at normalised depth
    // -1, lies at z = -1 / -0.1 = 10.
    ortho(0, 0) = 0.5f;
    ortho(1, 1) = 0.5f;
    ortho(2, 2) = -0.1f;
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    view(0, 3) = -1.0f; // the camera stands at x = 1
    const EngineStrokeView flat(view, ortho);
    EXPECT_FALSE(flat.perspective);
    for (bool nearOnly : { false, true }) {
        const StrokeRay ray = strokeViewRay(flat, { 0.75f, 0.5f }, nearOnly);
        expectNear(ray.origin, { 2.0f, 0, 10.0f }, "orthographic origin");
        expectNear(ray.direction, { 0, 0, -1 }, "orthographic direction");
    }
    // At depth 3 a unit length covers 0.5 * 1.5 / 3 = 0.25 of the viewport.
    EXPECT_NEAR(viewportScale(cam, { 0, 0, -3 }), 0.25f, 1e-6f);
}

TEST(EngineStampGeometry, TheUVScaleSampleIsBilinearAndWraps)
{
    // 4 x 2 texels, rows stored top first: the bottom row (y = 0) is the second row in memory.
    const float texels[8] = { 10, 11, 12, 13, 0, 1, 2, 3 };
    SurfaceSamplerBilinear s;
    s.texels = texels;
    // The masks are the size minus one, which wraps indices correctly for power-of-two sizes:
    // column -1 becomes 3.
    s.maskX = 3;
    s.maskY = 1;
    s.rowStride = 4;
    s.scale[0] = s.scale[2] = 4.0f;
    s.scale[1] = s.scale[3] = 2.0f;
    s.valid = true;
    struct Case
    {
        float u, v, value;
    };
    // Texel centres sit at half steps, so u = 0.125 gives 0.125 * 4 - 0.5 = 0, column 0 with no
    // blending. At (0.25, 0.5) both axes fall midway, giving (0 + 1 + 10 + 11) / 4 = 5.5.
    const Case cases[] = {
        { 0.125f, 0.25f, 0.0f }, // texel centres, exactly
        { 0.625f, 0.25f, 2.0f },
        { 0.875f, 0.75f, 13.0f },
        { 0.0f, 0.25f, 1.5f }, // u = 0 blends the first and last columns
        { 0.125f, 0.0f, 5.0f }, // v = 0 blends the bottom and top rows
        { 1.625f, 0.25f, 2.0f }, // one period on
        { 0.625f, -2.75f, 2.0f }, // three periods down
        { 0.25f, 0.5f, 5.5f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(sample(s, { c.u, c.v }), c.value) << c.u << ',' << c.v;

    // With a single texel every neighbour wraps back to it, so any coordinate, negative ones
    // included, must return its value exactly.
    const float one[1] = { 7.5f };
    SurfaceSamplerBilinear single;
    single.texels = one;
    single.rowStride = 1;
    single.scale[0] = single.scale[1] = single.scale[2] = single.scale[3] = 1.0f;
    for (float u : { -3.3f, 0.0f, 0.4f, 12.9f })
        EXPECT_EQ(sample(single, { u, u * 0.5f }), 7.5f);
}

TEST(EngineStampGeometry, FramesFaceTheirViewerAndTurnWithTheStamp)
{
    DataStroke stroke;
    stroke.viewType = PaintData::DataViewType_3D;
    stroke.viewMatrix = Eigen::Matrix4f::Identity();
    stroke.projectionMatrix = perspective();
    stroke.duplicateMatrix = Eigen::Vector4f(-1, 1, 1, 1).asDiagonal();
    stroke.duplicateCount = 1;
    const auto frames = framesOf(stroke);
    const Eigen::Vector3f hit(0.5f, 0.0f, -4.0f);
    // Perpendicular to the view axis, so that the camera and tangent alignments give clearly
    // different normals.
    const Eigen::Vector3f surfaceNormal(0, 1, 0);

    StampFrame camera;
    frameFromHit(camera, hit, surfaceNormal, frames[0], PaintData::DataBrushAlignment_Camera);
    // Camera alignment aims at the eye, here the origin, and ignores the surface normal.
    expectNear(camera.axisN(), Eigen::Vector3f(-hit).normalized(), "faces the eye");
    expectNear(camera.centre(), hit, "centre");
    EXPECT_NEAR(camera.axisU().dot(camera.axisV()), 0.0f, 1e-6f);
    EXPECT_GT(camera.axisU().cross(camera.axisV()).dot(camera.axisN()), 0.0f); // right-handed

    StampFrame tangent;
    frameFromHit(tangent, hit, surfaceNormal, frames[0], PaintData::DataBrushAlignment_Tangent);
    expectNear(tangent.axisN(), surfaceNormal, "surface normal");
    // The normal is the camera's right axis: the fallback through its down axis still gives a frame.
    StampFrame side;
    frameFromHit(side, hit, Eigen::Vector3f(1, 0, 0), frames[0], PaintData::DataBrushAlignment_Tangent);
    // Projecting an axis parallel to the normal onto the stamp plane leaves a zero vector, and
    // normalising that would put NaN in the matrix.
    EXPECT_TRUE(side.matrix.allFinite());
    EXPECT_NEAR(side.axisV().norm(), 1.0f, 1e-6f);

    // The mirrored copy is left-handed.
    StampFrame mirrored;
    frameFromHit(mirrored, hit, surfaceNormal, frames[1], PaintData::DataBrushAlignment_Camera);
    EXPECT_LT(mirrored.axisU().cross(mirrored.axisV()).dot(mirrored.axisN()), 0.0f);

    // Finishing: size, a quarter turn swaps the axes, the footprint is centred.
    StampFrame turned = camera;
    // The size must be set before finishFrame, which scales the axes by it. The work is done on a
    // copy because the unfinished frame serves as the reference below.
    turned.drawnSize = 2.0f;
    finishFrame(turned, float(M_PI / 2));
    expectNear(turned.axisU(), -2.0f * camera.axisV(), "turned u");
    expectNear(turned.axisV(), 2.0f * camera.axisU(), "turned v");
    expectNear(turned.axisN(), 2.0f * camera.axisN(), "scaled n");
    // Finishing moves the stored centre to a corner of the footprint: the hit point is then half
    // of each axis away, at (0.5, 0.5) in stamp coordinates.
    expectNear(turned.centre() + 0.5f * turned.axisU() + 0.5f * turned.axisV(), hit, "centred");

    // Following the path turns the second axis along the direction, within the stamp plane.
    StampFrame follow = tangent;
    // With the normal along y, the 0.3 is dropped and (0, 0, 1) remains.
    followTangent(follow, Eigen::Vector3f(0, 0.3f, 1), frames[0]);
    expectNear(follow.axisV(), { 0, 0, 1 }, "follows");
    StampFrame still = tangent;
    followTangent(still, Eigen::Vector3f(0, 2, 0), frames[0]); // along the normal: kept
    expectNear(still.axisV(), tangent.axisV(), "kept");
}

// The turn is signed about n and counted from b to a: with n towards the viewer, going from x to y
// is counter-clockwise and positive. Only the parts in the plane count, so (1, 0, 5) and (2, 0,
// -1) both reduce to the x direction and give 0.
TEST(EngineStampGeometry, RelativeTurnsAndTheSpacingRay)
{
    const Eigen::Vector3f n(0, 0, 1);
    struct Case
    {
        Eigen::Vector3f a, b;
        float angle;
    };
    const Case cases[] = {
        { { 0, 1, 0 }, { 1, 0, 0 }, float(M_PI / 2) }, { { 1, 0, 0 }, { 0, 1, 0 }, float(-M_PI / 2) },
        { { 1, 0, 5 }, { 2, 0, -1 }, 0.0f }, // out-of-plane parts do not count
        { { 0, 0, 1 }, { 1, 0, 0 }, 0.0f }, // a along n: no turn
    };
    for (const Case& c : cases)
        EXPECT_NEAR(relativeTurn(c.a, c.b, n), c.angle, 1e-6f);

    // The ray through the screen centre meets the plane of a stamp facing the camera at its centre.
    DataStroke stroke;
    stroke.viewType = PaintData::DataViewType_3D;
    stroke.viewMatrix = Eigen::Matrix4f::Identity();
    stroke.projectionMatrix = perspective();
    const auto frames = framesOf(stroke);
    StampFrame frame;
    frameFromHit(frame, { 0, 0, -4 }, { 0, 0, 1 }, frames[0], PaintData::DataBrushAlignment_Camera);
    frame.drawnSize = 0.5f;
    // Needed even without a turn: it shifts the origin to the corner, so the inverse matrix maps
    // the middle of the stamp to (0.5, 0.5) and not to (0, 0).
    finishFrame(frame, 0.0f);
    const Eigen::Vector2f centre = rayIntoStamp(*frames[0].camera, { 0.5f, 0.5f }, frame.matrix.inverse());
    EXPECT_NEAR(centre.x(), 0.5f, 1e-5f);
    EXPECT_NEAR(centre.y(), 0.5f, 1e-5f);
}

} // namespace
} // namespace Qvx::PaintEngine
