/*
 * Tests the arithmetic behind position maps without baking: computeNormalization derives an offset
 * and a coefficient per axis from the bounds of a scene, and normalised applies them to sample
 * points. The last test covers the defaults of the job and the rows of the property bag, including
 * when Axis can be edited.
 */
#include "baking/src/PositionMapJob.h"
#include "baking/src/PositionMapProperties.h"
#include "baking/src/Scene.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Vec3 = std::array<float, 3>;

// Two opposite corners are enough to give the mesh its bounds, so there are no indices. The
// callback's copy of the pointer keeps the corners alive.
SceneMesh boxMesh(const Vec3& low, const Vec3& high, std::int32_t flags)
{
    auto corners = std::make_shared<std::vector<float>>(
        std::vector<float> { low[0], low[1], low[2], high[0], high[1], high[2] });
    SceneMesh mesh(2, "box");
    mesh.setFlags(flags);
    mesh.setAttribute(Position, corners->data(), 3, [corners] {});
    return mesh;
}

// The offset is taken off before scaling, so it is in scene units: a point at the offset maps to
// 0.
Vec3 normalised(const PositionMapJob::Normalization& n, const Vec3& p)
{
    return { (p[0] - n.offset[0]) * n.coefficient[0], (p[1] - n.offset[1]) * n.coefficient[1],
        (p[2] - n.offset[2]) * n.coefficient[2] };
}

void expectNear(const Vec3& actual, const Vec3& expected, const char* what)
{
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(actual[axis], expected[axis], 1e-6f) << what << " axis " << axis;
}

TEST(PositionMap, NormalisationOfBoxesAndSpheres)
{
    Scene scene;
    // The texture set being baked (flags 3) and another one (flags 1) further away.
    scene.addMesh(boxMesh({ -1, 0, 2 }, { 1, 4, 3 }, 3));
    scene.addMesh(boxMesh({ 9, 0, 2 }, { 11, 4, 3 }, 1));

    // The last two arguments are the normalisation type and the scale, where 0 takes in just the
    // texture set and 1 the full scene. Here x runs from -1 to 1, so 0 maps to (0 + 1) * 0.5 =
    // 0.5; with the second box included it would be 1/12.
    const auto box = PositionMapJob::computeNormalization(scene, 0, 0, 0);
    expectNear(normalised(box, { 0, 2, 2.5f }), { 0.5f, 0.5f, 0.5f }, "box");
    const auto sphere = PositionMapJob::computeNormalization(scene, 0, 1, 0);
    // The centre (0, 2, 2.5) less half the largest extent, 4 / 2 = 2, on each axis. The
    // coefficient is 1/4, so the corner's x below is (1 + 2) / 4 = 0.75.
    expectNear(sphere.offset, { -2, 0, 0.5f }, "sphere offset");
    expectNear(normalised(sphere, { 0, 2, 2.5f }), { 0.5f, 0.5f, 0.5f }, "sphere centre");
    expectNear(normalised(sphere, { 1, 4, 3 }), { 0.75f, 1, 0.625f }, "sphere corner");
    // The full scene spans x from -1 to 11.
    const auto full = PositionMapJob::computeNormalization(scene, 0, 0, 1);
    expectNear(normalised(full, { 11, 4, 3 }), { 1, 1, 1 }, "full scene");
    // The range in x is 12 wide: (5 + 1) / 12 = 0.5.
    expectNear(normalised(full, { 5, 0, 2 }), { 0.5f, 0, 0 }, "full scene middle");
    const auto raw = PositionMapJob::computeNormalization(scene, 0, 2, 0);
    expectNear(normalised(raw, { 5, -3, 2 }), { 5, -3, 2 }, "raw");
    const auto other = PositionMapJob::computeNormalization(scene, 0, 7, 0);
    // The box minimum (-1, 0, 2) is still subtracted, but nothing is scaled: x = 5 + 1 = 6 and z =
    // 2 - 2 = 0.
    expectNear(normalised(other, { 5, -3, 2 }), { 6, -3, 0 }, "other type: offset only");
}

TEST(PositionMap, AxesWithoutExtentReadZero)
{
    Scene flat;
    flat.addMesh(boxMesh({ 0, 1, 0 }, { 2, 1, 4 }, 3));
    const auto box = PositionMapJob::computeNormalization(flat, 0, 0, 0);
    // The extents are 2, 0 and 4. An axis of zero extent gets the coefficient 0 instead of a
    // division by zero, so it reads 0 for whatever position comes in.
    EXPECT_EQ(box.coefficient, (Vec3 { 0.5f, 0.f, 0.25f }));
    expectNear(normalised(box, { 1, 1, 2 }), { 0.5f, 0, 0.5f }, "flat");
    Scene point;
    point.addMesh(boxMesh({ 3, 3, 3 }, { 3, 3, 3 }, 3));
    // The largest extent is zero here, so the three coefficients are zero together.
    const auto sphere = PositionMapJob::computeNormalization(point, 0, 1, 0);
    EXPECT_EQ(sphere.coefficient, (Vec3 { 0.f, 0.f, 0.f }));
    // With no mesh there are no bounds, and the offset is zero as well.
    const auto empty = PositionMapJob::computeNormalization(Scene(), 0, 0, 0);
    EXPECT_EQ(empty.coefficient, (Vec3 { 0.f, 0.f, 0.f }));
    EXPECT_EQ(empty.offset, (Vec3 { 0.f, 0.f, 0.f }));
}

TEST(PositionMap, TheJobStartsEmptyAndTheBagHasThePositionGroup)
{
    const PositionMapJob job;
    EXPECT_EQ(job.meshFilter, -1);
    EXPECT_FALSE(job.monochrome);
    EXPECT_EQ(job.normalizationType, 0);
    EXPECT_EQ(job.uvWindow, (std::array<float, 4> { 0, 0, 1, 1 }));
    EXPECT_FALSE(job.reportTiles);

    PositionMapProperties bag;
    bag.init();
    QStringList rows;
    for (QtProperty* row : bag.rootProperty()->subProperties())
        rows << row->propertyName() + "|" + row->toolTip();
    // Skips the five rows that come before the position group; a row added ahead of it would shift
    // this index.
    EXPECT_EQ(rows.mid(5),
        (QStringList { "Mode|Select the processing mode", "Axis|Select which axis positions you want to bake",
            "Normalization Type|Positions normalization type", "Normalization Scale|Positions normalization scale" }));
    EXPECT_EQ(bag.attributeValue("Mode", "enumNames").toStringList(), (QStringList { "All Axis", "One Axis" }));
    EXPECT_EQ(bag.attributeValue("Axis", "enumNames").toStringList(), (QStringList { "X", "Y", "Z" }));
    EXPECT_EQ(bag.attributeValue("NormalizationScale", "enumNames").toStringList(),
        (QStringList { "Per Material", "Full Scene" }));
    EXPECT_EQ(bag.defaultValue("Normalization").toInt(), 1);
    // Mode starts at "All Axis", where choosing one axis has no meaning.
    EXPECT_FALSE(bag.property("Axis")->isEnabled());
    bag.setPropertyValue("Mode", 1);
    EXPECT_TRUE(bag.property("Axis")->isEnabled());
    // Changing the normalisation must leave the state of Axis alone, since that follows Mode.
    bag.setPropertyValue("Normalization", 0);
    EXPECT_TRUE(bag.property("Axis")->isEnabled());
    bag.setPropertyValue("Mode", 0);
    EXPECT_FALSE(bag.property("Axis")->isEnabled());
}

} // namespace
} // namespace Qvx::test
