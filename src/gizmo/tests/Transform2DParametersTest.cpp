// Transform2DParameters and its helpers: the matrix against numpy's, the decomposition back, equality with
// NaN, the angle helpers' table, and the camera ones on an orthographic 2D camera.

#include "gizmo/src/Transform2DParameters.h"

#include "NumpyDecompose.h"
#include "renderer/src/Camera.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/ScopedEntity.h"
#include "renderer/src/Transform2D.h"
#include "renderer/src/World.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx {
namespace {

constexpr float kPi = 3.1415927f;

// Leaves center at its default, so the tests that need another pivot set it on the result
// afterwards.
Transform2DParameters record(Eigen::Vector2f t, float r, Eigen::Vector2f s)
{
    Transform2DParameters p;
    p.translation = t;
    p.rotation = r;
    p.scale = s;
    return p;
}

TEST(Transform2DParameters, MatricesMatchNumpyAndComeBackFromTheDecomposition)
{
    // Order matters: the checks after the loop pick the quarter turn as cases[1] and the half turn
    // as cases[2]. The last two cases carry one negative scale each, on y and then on x, so a
    // mirrored matrix has to survive the round trip too.
    const std::vector<Transform2DParameters> cases = {
        Transform2DParameters(),
        record({ 0.f, 0.f }, kPi / 2, { 2.f, 1.f }),
        record({ 0.3f, -0.2f }, kPi, { 1.f, 1.f }),
        record({ -1.f, 2.f }, 0.7f, { 0.5f, -3.f }),
        record({ 0.1f, 0.1f }, 5.5f, { -2.f, 0.25f }),
    };
    // The request carries no pivot, so a case with a center of its own could not be matched by the
    // script's answer.
    QJsonArray request;
    for (const Transform2DParameters& p : cases)
        request.append(QJsonObject { { "t", QJsonArray { p.translation.x(), p.translation.y() } },
            { "r", double(p.rotation) }, { "s", QJsonArray { p.scale.x(), p.scale.y() } } });
    const auto answer = GizmoTest::runNumpyScript("transform2d.py", request);
    // The answer holds either the matrices or an error text. The assertion ends the test before
    // the wrong alternative is read, and the text is fetched only when it fails.
    ASSERT_TRUE(std::holds_alternative<QJsonArray>(answer)) << std::get<std::string>(answer);
    const QJsonArray matrices = std::get<QJsonArray>(answer);
    ASSERT_EQ(matrices.size(), int(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Eigen::Matrix3f m = cases[i].matrix();
        const QJsonArray expected = matrices[int(i)].toArray();
        // Eigen stores the matrix column by column, so the expected nine numbers must come in that
        // order too; entries 6 and 7 are the translation.
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(m.data()[k], float(expected[k].toDouble()), 1e-5f) << "case " << i << " entry " << k;
        Transform2DParameters back;
        // A pivot other than the one the matrix was built with: setFromMatrix has to keep it and
        // choose a translation that makes up for the difference. The matrices are compared rather
        // than the fields, because one matrix can have several rotation and scale pairs, as the
        // half turn below shows.
        back.center = Eigen::Vector2f(0.2f, 0.9f);
        back.setFromMatrix(m);
        EXPECT_TRUE(back.matrix().isApprox(m, 1e-5f) || (back.matrix() - m).norm() < 1e-5f) << "case " << i;
        EXPECT_EQ(back.center, Eigen::Vector2f(0.2f, 0.9f)) << "the pivot stays";
        EXPECT_GE(back.rotation, 0.f);
        EXPECT_LT(back.rotation, 2 * kPi);
    }
    EXPECT_TRUE(Transform2DParameters().matrix().isIdentity());
    // Rotation π/2, scale (2, 1): the middle stays, the corner (1, 0.5) lands at (0.5, 1.5).
    const Eigen::Matrix3f quarter = cases[1].matrix();
    EXPECT_TRUE(Transform2DMatrices::map(quarter, { 0.5f, 0.5f }).isApprox(Eigen::Vector2f(0.5f, 0.5f)));
    // From the default pivot (0.5, 0.5) the corner is at offset (0.5, 0). Scaling makes it (1, 0),
    // the quarter turn makes it (0, 1), and adding the pivot back gives (0.5, 1.5). Rotating
    // before scaling would give (0.5, 1) instead.
    EXPECT_TRUE(Transform2DMatrices::map(quarter, { 1.f, 0.5f }).isApprox(Eigen::Vector2f(0.5f, 1.5f)));
    // A half turn comes back as rotation 0 with scale (-1, -1).
    Transform2DParameters half;
    half.setFromMatrix(cases[2].matrix());
    // Rounding may leave the angle just above 0 or just below 2π, and both count as no rotation.
    EXPECT_NEAR(std::min(half.rotation, 2 * kPi - half.rotation), 0.f, 1e-5f);
    EXPECT_EQ(half.scale, Eigen::Vector2f(-1.f, -1.f));
    // The translation can be compared directly here because half still has the default pivot that
    // cases[2] was built with.
    EXPECT_TRUE(half.translation.isApprox(Eigen::Vector2f(0.3f, -0.2f)));
}

TEST(Transform2DParameters, AZeroFirstColumnKeepsTheRotationFinite)
{
    Transform2DParameters p = record({ 0.f, 0.f }, 0.6f, { 1.f, 1.f });
    Eigen::Matrix3f m = p.matrix();
    // A zero column has no direction to read an angle from, and its length of 0 becomes the x
    // scale. The 0.6 expected below is the angle p held before the call and also the one the
    // second column still shows.
    m.col(0).setZero();
    p.setFromMatrix(m);
    EXPECT_EQ(p.rotation, 0.6f);
    EXPECT_EQ(p.scale.x(), 0.f);
    EXPECT_TRUE(std::isfinite(p.translation.x()) && std::isfinite(p.translation.y()));
}

TEST(Transform2DParameters, EqualityComparesEveryFloatAndNaNIsUnequalToItself)
{
    Transform2DParameters a;
    Transform2DParameters b;
    EXPECT_TRUE(a == b);
    // Comparing bytes would tell the two zeros apart; comparing floats does not.
    b.rotation = -0.f;
    EXPECT_TRUE(a == b) << "0 equals -0";
    b.center.y() = 0.25f;
    EXPECT_TRUE(a != b) << "the pivot counts";
    Transform2DParameters nan;
    nan.scale.x() = std::numeric_limits<float>::quiet_NaN();
    // Comparing an object with itself rules out a shortcut that treats equal addresses as equal
    // values.
    EXPECT_FALSE(nan == nan);
    EXPECT_TRUE(nan != nan);
}

TEST(Transform2DParameters, AngleAndVectorHelpers)
{
    struct Case
    {
        const char* what;
        float value;
        float expected;
    };
    // The snap inputs sit on both sides of a midpoint: 0.4 / (π/4) is 0.51 and rounds to 1, while
    // 0.39 / (π/4) is 0.497 and rounds to 0. 6.2 snaps to 2π and is not wrapped to 0. angleBetween
    // turns counter-clockwise from the first vector to the second, so y to x is 3π/2 rather than
    // -π/2, and the vectors' lengths do not count.
    const Case angles[] = {
        { "wrapAngle(-0.5)", wrapAngle(-0.5f), 2 * kPi - 0.5f },
        { "wrapAngle(7)", wrapAngle(7.f), 7.f - 2 * kPi },
        { "wrapAngle(0)", wrapAngle(0.f), 0.f },
        { "snapAngle45(0.4)", snapAngle45(0.4f), kPi / 4 },
        { "snapAngle45(0.39)", snapAngle45(0.39f), 0.f },
        { "snapAngle45(2.4)", snapAngle45(2.4f), 3 * kPi / 4 },
        { "snapAngle90(0.7)", snapAngle90(0.7f), 0.f },
        { "snapAngle90(0.8)", snapAngle90(0.8f), kPi / 2 },
        { "snapAngle90(6.2)", snapAngle90(6.2f), 2 * kPi },
        { "angleBetween(x, y)", angleBetween({ 1.f, 0.f }, { 0.f, 1.f }), kPi / 2 },
        { "angleBetween(y, x)", angleBetween({ 0.f, 1.f }, { 1.f, 0.f }), 3 * kPi / 2 },
        { "angleBetween(x, x)", angleBetween({ 1.f, 0.f }, { 2.f, 0.f }), 0.f },
        { "angleBetween(x, -x)", angleBetween({ 1.f, 0.f }, { -1.f, 0.f }), kPi },
    };
    for (const Case& c : angles)
        EXPECT_NEAR(c.value, c.expected, 1e-5f) << c.what;
    // Sweeps one turn in steps of 0.05: the result must be a whole number of quarter turns and at
    // most 4, since angles close to 2π round up to a full turn.
    for (float a = 0.f; a < 2 * kPi; a += 0.05f) {
        const float snapped = snapAngle90(a) / (kPi / 2);
        EXPECT_NEAR(snapped, std::round(snapped), 1e-5f) << a;
        EXPECT_LE(std::round(snapped), 4.f);
    }

    struct VectorCase
    {
        Eigen::Vector2f d;
        Eigen::Vector2f axis;
    };
    // The component with the larger magnitude picks the axis and its sign the direction: (3, 2.9)
    // still gives +x. The result has unit length even for a vector as short as (0.03, 0.02).
    const VectorCase axes[] = {
        { { 0.2f, -3.f }, { 0.f, -1.f } },
        { { 3.f, 2.9f }, { 1.f, 0.f } },
        { { -5.f, 0.1f }, { -1.f, 0.f } },
        { { 0.03f, 0.02f }, { 1.f, 0.f } },
        { { -0.1f, 0.2f }, { 0.f, 1.f } },
    };
    for (const VectorCase& c : axes)
        EXPECT_TRUE((nearestAxis(c.d) - c.axis).norm() < 1e-5f) << c.d.transpose() << " -> " << nearestAxis(c.d);
    EXPECT_TRUE(rotateVector(kPi / 2, { 1.f, 0.f }).isApprox(Eigen::Vector2f(0.f, 1.f), 1e-5f)
        || (rotateVector(kPi / 2, { 1.f, 0.f }) - Eigen::Vector2f(0.f, 1.f)).norm() < 1e-5f);
}

// A 2D camera over [0, 2] x [0, 2] of 200 pixels, turned by `angle` about the view's middle.
class Camera2DFixture : public ::testing::Test
{
protected:
    void place(float angle)
    {
        // Has to come first: the registry lookups below need the camera's components, and the
        // fixture adds none itself.
        K7Renderer::setupCamera2D(camera, 9);
        ecs::Camera& component = world.registry.get<ecs::Camera>(camera.entity());
        component.setProjection(K7Renderer::makeOrthographic(-1.f, 1.f, -1.f, 1.f, -10.f, 10.f));
        component.viewport = ecs::Camera::Viewport(Eigen::Vector2i(0, 0), Eigen::Vector2i(200, 200));
        Eigen::Matrix3f& local = world.registry.get<ecs::Transform2D>(camera.entity()).local;
        // The rotation applies first, about the camera's own origin, and then the move to (1, 1).
        // The other order would swing the view's middle away from that point.
        local = Transform2DMatrices::translation({ 1.f, 1.f }) * Transform2DMatrices::rotation(angle);
    }
    // Declared before the camera, which is built from it and is destroyed first, while the world
    // still exists.
    ecs::World world;
    ecs::ScopedEntity camera { world };
};

TEST_F(Camera2DFixture, TheScreenAxisAngleAndTheFlipsFollowTheView)
{
    place(0.f);
    // fmod lets a full turn count as 0.
    EXPECT_NEAR(std::fmod(screenAxisAngle(camera.ref()), 2 * kPi), 0.f, 1e-5f);
    Transform2DParameters p = record({ 0.25f, 0.f }, 0.f, { 1.f, 1.f });
    // With the center at the origin, the pivot in the world is the translation, (0.25, 0). The
    // corner (1, 1) stands at (1.25, 1) before the flip, 1 to the right of the pivot, and so ends
    // 1 to its left at x = -0.75.
    p.center = Eigen::Vector2f(0.f, 0.f);
    // Along the screen's x axis about the pivot (0.25, 0): the square now spans x from -0.75 to 0.25.
    const Transform2DParameters flipped = flipInScreenSpace(p, { -1.f, 1.f }, camera.ref());
    const Eigen::Matrix3f m = flipped.matrix();
    EXPECT_TRUE((Transform2DMatrices::map(m, { 1.f, 1.f }) - Eigen::Vector2f(-0.75f, 1.f)).norm() < 1e-5f)
        << Transform2DMatrices::map(m, { 1.f, 1.f }).transpose();
    EXPECT_TRUE((Transform2DMatrices::map(m, { 0.f, 0.f }) - Eigen::Vector2f(0.25f, 0.f)).norm() < 1e-5f)
        << "the pivot stays";
    EXPECT_EQ(flipped.center, p.center);

    // A view turned by a quarter turn: the world x axis runs along the window's y axis.
    place(kPi / 2);
    const float g = screenAxisAngle(camera.ref());
    // Either direction along the axis will do, because a mirror is the same for g and g + π.
    EXPECT_NEAR(std::min(std::abs(g - kPi / 2), std::abs(g - 3 * kPi / 2)), 0.f, 1e-2f) << g;
    // The unflipped corner is at (1.25, 1). Mirroring y about the pivot's y of 0 gives (1.25, -1),
    // with x untouched.
    const Transform2DParameters turned = flipInScreenSpace(p, { -1.f, 1.f }, camera.ref());
    // Flipping along the screen's x axis now mirrors the world y.
    EXPECT_TRUE((Transform2DMatrices::map(turned.matrix(), { 1.f, 1.f }) - Eigen::Vector2f(1.25f, -1.f)).norm() < 1e-4f)
        << Transform2DMatrices::map(turned.matrix(), { 1.f, 1.f }).transpose();
}

} // namespace
} // namespace Qvx
