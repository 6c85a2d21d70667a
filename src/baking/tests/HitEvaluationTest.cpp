/*
 * Casts primary rays at a small hand-made scene, passes each hit to the accumulateHit of the
 * different traits, and checks what is added to a texel against hand-worked values and an external
 * script. HitMesh owns the attribute arrays and the ray scene, and its contexts hold raw pointers
 * into them, so it must outlive them. added() runs one evaluation on a fresh texel, and record()
 * gathers inputs and result as JSON for the script. Secondary rays are turned by a random frame,
 * so the generator is seeded right before each evaluation that uses it, and the seed is recorded
 * too.
 */
#include "baking/src/AOTraits.h"
#include "baking/src/BakingSamplers.h"
#include "baking/src/BentNormalsTraits.h"
#include "baking/src/CurvatureTraits.h"
#include "baking/src/HeightTraits.h"
#include "baking/src/NormalTraits.h"
#include "baking/src/PositionTraits.h"
#include "baking/src/RayScene.h"
#include "baking/src/RaytraceContext.h"
#include "baking/src/SecondaryRayTable.h"
#include "baking/src/TangentFrame.h"
#include "baking/src/TextureNormalTraits.h"
#include "baking/src/TextureTraits.h"
#include "baking/src/ThicknessTraits.h"
#include "baking/src/TriangleColorTraits.h"
#include "baking/src/VertexColorTraits.h"
#include "baking/tests/support/Oracle.h"

#include <QJsonArray>
#include <QJsonObject>
#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Surfaces::Surface;

// Widening a float to double is exact, so the script receives the very values used here.
QJsonArray toJson(const float* values, std::size_t count)
{
    QJsonArray out;
    for (std::size_t i = 0; i < count; ++i)
        out.append(double(values[i]));
    return out;
}

template <class T> QJsonArray toJson(const std::vector<T>& values)
{
    QJsonArray out;
    for (const T& v : values)
        out.append(double(v));
    return out;
}

// A floor (z = 0, mesh 0) under a ceiling (z = 0.5, mesh 1), a wall at x = 0.3 (mesh 2) and, out of their way, a
// ramp (mesh 3) whose vertex attributes all differ, so that interpolation shows.
struct HitMesh
{
    // Positions, tangents and binormals hold four floats per vertex, normals and colors three, uvs
    // two and curvatures one. triangleColors holds three per triangle and meshIds one entry per
    // triangle.
    std::vector<float> positions;
    std::vector<std::uint32_t> indices;
    std::vector<float> normals;
    std::vector<float> uvs;
    std::vector<float> tangents;
    std::vector<float> binormals;
    std::vector<float> colors;
    std::vector<float> triangleColors;
    std::vector<float> curvatures;
    std::vector<std::int32_t> meshIds;
    // Declared last, so it is destroyed before the arrays whose pointers it was given.
    std::unique_ptr<RayScene> scene;

    HitMesh()
    {
        // Four corners each for the floor, the ceiling and the wall, then three for the ramp.
        const float corners[][3] = { { -2, -2, 0 }, { 2, -2, 0 }, { 2, 2, 0 }, { -2, 2, 0 }, { -2, -2, 0.5f },
            { 2, -2, 0.5f }, { 2, 2, 0.5f }, { -2, 2, 0.5f }, { 0.3f, -2, -0.1f }, { 0.3f, 2, -0.1f }, { 0.3f, 2, 2 },
            { 0.3f, -2, 2 }, { 10, 0, 0 }, { 12, 0, 0.5f }, { 10, 2, 1 } };
        // One normal for each group of four vertices, picked by i / 4. The ceiling's normal points
        // up, away from the floor, and the wall's towards -x.
        const float faceNormals[][3] = { { 0, 0, 1 }, { 0, 0, 1 }, { -1, 0, 0 } };
        for (int i = 0; i < 15; ++i) {
            positions.insert(positions.end(), { corners[i][0], corners[i][1], corners[i][2], 1.f });
            if (i < 12)
                normals.insert(normals.end(), { faceNormals[i / 4][0], faceNormals[i / 4][1], faceNormals[i / 4][2] });
            const float f = float(i);
            // The last vertex reaches (0.8, 0.83), so every uv stays inside the unit square.
            uvs.insert(uvs.end(), { 0.1f + 0.05f * f, 0.2f + 0.045f * f });
            tangents.insert(tangents.end(), { 1.f, 0.1f * f, 0.f, 1.f });
            binormals.insert(binormals.end(), { 0.f, 1.f, 0.05f * f, 1.f });
            colors.insert(colors.end(), { 0.1f + 0.05f * f, 0.9f - 0.04f * f, 0.3f + 0.02f * f });
            curvatures.push_back(-0.5f + 0.13f * f);
        }
        // The ramp's three normals, appended after the twelve flat ones; they are not of unit
        // length and differ from each other.
        normals.insert(normals.end(), { -0.2f, 0.1f, 1.f, 0.3f, -0.2f, 0.9f, 0.f, -0.4f, 1.1f });
        indices = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11, 12, 13, 14 };
        meshIds = { 0, 0, 1, 1, 2, 2, 3 };
        for (int t = 0; t < 7; ++t)
            triangleColors.insert(triangleColors.end(), { 0.1f * float(t), 0.5f, 1.f - 0.1f * float(t) });
        // Built once the arrays have their final size, since it is given raw pointers and later
        // growth could move the data.
        scene = std::make_unique<RayScene>(positions.data(), 15u, indices.data(), 7u, meshIds.data());
    }

    // Leaves `colors` alone; a test that evaluates colours sets it on its own copy.
    RaytraceContext context(float frontalDistance = 0.f) const
    {
        RaytraceContext c;
        c.scene = scene.get();
        c.frontalDistance = frontalDistance;
        c.indices = indices.data();
        c.positions = positions.data();
        c.normals = normals.data();
        return c;
    }

    // The hit of a primary ray from `origin` along `direction`, as the ray scene returns it.
    BakeRay cast(std::array<float, 3> origin, std::array<float, 3> direction = { 0, 0, -1 }) const
    {
        // A miss is reported as a failure, yet the ray is still returned, so callers go on with a
        // ray that has no hit.
        BakeRay ray;
        ray.reset(origin.data(), direction.data(), 0.f, 100.f);
        scene->intersect(ray);
        EXPECT_TRUE(ray.hasHit());
        return ray;
    }

    // The free functions need the `test::` prefix, because this member's name hides them.
    QJsonObject toJson() const
    {
        return { { "positions", test::toJson(positions) }, { "indices", test::toJson(indices) },
            { "normals", test::toJson(normals) }, { "uvs", test::toJson(uvs) }, { "tangents", test::toJson(tangents) },
            { "binormals", test::toJson(binormals) }, { "colors", test::toJson(colors) },
            { "triangleColors", test::toJson(triangleColors) }, { "curvatures", test::toJson(curvatures) },
            { "meshIds", test::toJson(meshIds) } };
    }
};

// The hit point is org + tfar * dir, so tfar counts in lengths of the direction, which need not be
// 1.
QJsonObject hitJson(const BakeRay& hit)
{
    const RTCRay& r = hit.rayHit.ray;
    return { { "org", QJsonArray { r.org_x, r.org_y, r.org_z } }, { "dir", QJsonArray { r.dir_x, r.dir_y, r.dir_z } },
        { "tfar", r.tfar }, { "u", hit.rayHit.hit.u }, { "v", hit.rayHit.hit.v },
        { "prim", int(hit.rayHit.hit.primID) } };
}

// A 4 x 4 RGBA32F image (first stored row first) with its nearest sampler, which the oracle reads alike.
struct TestImage
{
    Surface surface;
    std::shared_ptr<Surfaces::IGenericSampler> sampler;
    std::vector<float> pixels;

    explicit TestImage(const std::function<std::array<float, 4>(int x, int y)>& pixel)
        : surface(Surface::allocate(Image::SurfaceDescriptor(4, 4, Image::RGBA32F)))
    {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::array<float, 4> p = pixel(x, y);
                // Sixteen bytes per pixel: four floats.
                std::memcpy(surface.row(y) + 16 * x, p.data(), 16);
                pixels.insert(pixels.end(), p.begin(), p.end());
            }
        sampler = createNearestSampler(surface);
    }

    QJsonObject toJson() const { return { { "width", 4 }, { "height", 4 }, { "pixels", test::toJson(pixels) } }; }
};

std::array<float, 3> added(const std::function<void(float*)>& accumulate)
{
    // Colour starts at zero, so what is read back is what was added; the 7 in alpha reveals any
    // write there.
    float texel[4] = { 0.f, 0.f, 0.f, 7.f };
    accumulate(texel);
    EXPECT_EQ(texel[3], 7.f) << "no evaluation writes alpha";
    return { texel[0], texel[1], texel[2] };
}

TEST(HitEvaluation, DirectionTables)
{
    SecondaryRayTable table;
    // The arguments after the table are the cosine flag, the spread in degrees and the number of
    // rays. With one uniform ray the height is 0.5 and the azimuth half a turn, so x is
    // -sqrt(0.75) = -0.866.
    buildSecondaryRayTable(table, 0, 180.f, 1);
    EXPECT_NEAR(table.direction(0)[0], -0.8660f, 1e-4f);
    EXPECT_NEAR(table.direction(0)[1], 0.f, 1e-6f);
    EXPECT_NEAR(table.direction(0)[2], 0.5f, 1e-6f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(table.directions.get()) % 16, 0u);
    // Cosine weighting takes the square root of the height: sqrt(0.5) = 0.7071.
    buildSecondaryRayTable(table, 1, 180.f, 1);
    EXPECT_NEAR(table.direction(0)[0], -0.7071f, 1e-4f);
    EXPECT_NEAR(table.direction(0)[2], 0.7071f, 1e-4f);
    buildSecondaryRayTable(table, 1, 180.f, 4);
    // Ray i of 4 has the height sqrt((i + 0.5) / 4); the first is sqrt(0.125) = 0.3536. The
    // azimuths, in turns, are the base-2 digits of i + 1 mirrored at the point: 1, 2, 3 and 4 give
    // 0.5, 0.25, 0.75 and 0.125.
    const float polar[] = { 0.3536f, 0.6124f, 0.7906f, 0.9354f };
    const float azimuth[] = { 0.5f, 0.25f, 0.75f, 0.125f };
    for (std::uint32_t i = 0; i < 4; ++i) {
        const float* d = table.direction(i);
        EXPECT_NEAR(d[2], polar[i], 1e-4f) << i;
        // atan2 returns angles between minus and plus half a turn, so negative ones are raised by
        // a full turn: 0.75 arrives as -0.25. The small threshold keeps a rounding error just
        // under zero from becoming nearly 1.
        const float turned = std::atan2(d[1], d[0]) / 6.2831855f;
        EXPECT_NEAR(turned < -1e-6f ? turned + 1.f : turned, azimuth[i], 1e-5f) << i;
        EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.f, 1e-6f);
    }
    buildSecondaryRayTable(table, 2, 0.f, 5);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const std::array<float, 3> d { table.direction(i)[0], table.direction(i)[1], table.direction(i)[2] };
        EXPECT_EQ(d, (std::array<float, 3> { 0.f, 0.f, 1.f })) << "spread 0: the axis only";
    }
    // No rays means no array, not an empty one.
    buildSecondaryRayTable(table, 1, 90.f, 0);
    EXPECT_EQ(table.count, 0u);
    EXPECT_EQ(table.directions, nullptr);

    QJsonArray cases;
    for (const auto& [cosine, spread, count] : std::vector<std::tuple<int, float, std::uint32_t>> {
             { 0, 180.f, 1 }, { 1, 180.f, 4 }, { 1, 120.f, 37 }, { 0, 45.f, 64 }, { 1, 10.f, 3 } }) {
        // The table is reused, so its directions are copied to JSON before the next build replaces
        // them.
        buildSecondaryRayTable(table, cosine, spread, count);
        cases.append(QJsonObject { { "table",
            QJsonObject { { "cosine", cosine }, { "spread", double(spread) }, { "count", int(count) },
                { "directions", toJson(table.directions.get(), 3 * count) } } } });
    }
    // Seeded frames about normals of both branches, the tie and the axes.
    const std::vector<std::array<float, 3>> normals = { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 }, { 0.6f, 0.f, 0.8f },
        { 0.8f, 0.f, -0.6f }, { std::sqrt(0.5f), 0.f, std::sqrt(0.5f) }, { 0.48f, -0.6f, 0.64f } };
    std::vector<float> frames;
    // Seeded once for the whole list: each frame continues the sequence of the one before, so the
    // script has to take the normals in this order.
    seedTangentFrameRandom(12345);
    for (const auto& n : normals) {
        float t[3];
        float b[3];
        randomTangentFrame(n.data(), t, b);
        frames.insert(frames.end(), { t[0], t[1], t[2], b[0], b[1], b[2] });
        // Only the tangent is checked here; the binormal is left to the script's comparison.
        EXPECT_NEAR(t[0] * n[0] + t[1] * n[1] + t[2] * n[2], 0.f, 1e-6f);
        EXPECT_NEAR(t[0] * t[0] + t[1] * t[1] + t[2] * t[2], 1.f, 1e-5f);
    }
    QJsonArray normalsJson;
    for (const auto& n : normals)
        normalsJson.append(toJson(n.data(), 3));
    cases.append(QJsonObject {
        { "frame", QJsonObject { { "seed", 12345 }, { "normals", normalsJson }, { "frames", toJson(frames) } } } });
    expectOracleAgrees("hit_oracle.py", cases);
}

// Each thread draws its own sequence: seeding one thread leaves another's alone.
TEST(HitEvaluation, GeneratorIsPerThread)
{
    seedTangentFrameRandom(7);
    const std::int32_t first = tangentFrameRandom();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 32767);
    std::int32_t other = -1;
    // `other` is written in the thread and read after join(), which orders the two accesses
    // without a lock.
    std::thread([&] {
        seedTangentFrameRandom(7);
        other = tangentFrameRandom();
        for (int i = 0; i < 100; ++i)
            tangentFrameRandom();
    }).join();
    EXPECT_EQ(other, first);
    // Seeding again restarts the sequence from its first number.
    seedTangentFrameRandom(7);
    EXPECT_EQ(tangentFrameRandom(), first);
}

// One secondary-ray evaluation. cosine, spread and count shape the ray table; the two distances
// bound where a blocker counts; sameMesh hands the evaluation the mesh ids.
struct OcclusionCase
{
    const char* name;
    const char* kind; // "ao", "bent" or "thickness"
    std::array<float, 3> origin;
    int cosine;
    float spread;
    std::uint32_t count;
    float minDistance;
    float maxDistance;
    // For a blocker halfway to the maximum distance, the cases below expect 0 with mode 0, 0.25
    // with mode 1 and 0.5 with mode 2.
    int attenuation;
    bool ignoreBackface;
    bool sameMesh;
    // -1: the distance at which the axis ray meets its blocker. NaN: only the oracle judges.
    std::array<float, 3> expected;
};

TEST(HitEvaluation, HandMadeHitsAgainstNumpy)
{
    const HitMesh mesh;
    ASSERT_TRUE(mesh.scene->isValid()) << mesh.scene->error().toStdString();
    const float any = std::nanf("");
    // Starting points for rays cast straight down: the first lands on the floor below the ceiling,
    // the second on top of the ceiling, the third on the floor 0.1 away from the wall.
    const std::array<float, 3> floor { 0.05f, 0.07f, 0.25f };
    const std::array<float, 3> ceiling { 0.05f, 0.07f, 0.75f };
    const std::array<float, 3> nearWall { 0.2f, -0.1f, 0.25f };
    // The expected numbers come from the scene's distances. The ceiling is 0.5 above the floor:
    // half of a maximum of 1, a quarter of a maximum of 2, out of reach at 0.2 and too near for a
    // minimum of 0.6. The wall is 0.25 from the first point, also beyond 0.2. With own mesh only,
    // the floor sees neither wall nor ceiling, and the ceiling does not see the floor, so the
    // results are 1.
    const std::vector<OcclusionCase> occlusion = {
        { "one blocker at half, None", "ao", floor, 1, 0.f, 1, 1e-3f, 1.f, 0, false, false, { 0, 0, 0 } },
        { "one blocker at half, Smooth", "ao", floor, 1, 0.f, 1, 1e-3f, 1.f, 1, false, false, { .25f, .25f, .25f } },
        { "one blocker at half, Linear", "ao", floor, 1, 0.f, 1, 1e-3f, 1.f, 2, false, false, { .5f, .5f, .5f } },
        { "every ray escapes", "ao", floor, 1, 120.f, 8, 1e-3f, 0.2f, 0, false, false, { 1, 1, 1 } },
        { "a blocker exactly at the maximum", "ao", floor, 0, 0.f, 1, 1e-3f, -1.f, 0, false, false, { 1, 1, 1 } },
        { "a blocker nearer than the minimum", "ao", floor, 0, 0.f, 1, 0.6f, 1.f, 0, false, false, { 1, 1, 1 } },
        { "every ray blocked", "ao", floor, 1, 60.f, 8, 1e-3f, 5.f, 0, false, false, { 0, 0, 0 } },
        { "by a wall, cosine", "ao", nearWall, 1, 180.f, 16, 1e-3f, 1.f, 2, false, false, { any, any, any } },
        { "by a wall, uniform, smooth", "ao", nearWall, 0, 150.f, 16, 1e-3f, 1.f, 1, false, false, { any, any, any } },
        { "by a wall, back faces dropped", "ao", nearWall, 1, 180.f, 16, 1e-3f, 1.f, 0, true, false,
            { any, any, any } },
        { "only its own mesh occludes", "ao", nearWall, 1, 180.f, 16, 1e-3f, 1.f, 0, false, true, { 1, 1, 1 } },
        { "bent, every ray blocked", "bent", floor, 1, 60.f, 4, 1e-3f, 5.f, 0, false, false, { 0, 0, 1 } },
        { "bent, by a wall", "bent", nearWall, 1, 180.f, 16, 1e-3f, 1.f, 0, false, false, { any, any, any } },
        { "thickness at a quarter", "thickness", ceiling, 1, 0.f, 1, 1e-3f, 2.f, 0, false, false,
            { .25f, .25f, .25f } },
        { "thickness, nothing inside", "thickness", floor, 1, 150.f, 8, 1e-3f, 2.f, 0, false, false, { 1, 1, 1 } },
        { "thickness, own mesh only", "thickness", ceiling, 1, 0.f, 1, 1e-3f, 2.f, 0, false, true, { 1, 1, 1 } },
        { "thickness, spread", "thickness", ceiling, 0, 170.f, 16, 1e-3f, 2.f, 0, false, false, { any, any, any } },
    };
    QJsonArray cases;
    const QJsonObject meshJson = mesh.toJson();
    // Each record carries the whole mesh, the hit and the parameters, so that it can be evaluated
    // by itself.
    auto record = [&](const QString& name, const char* kind, const BakeRay& hit, const QJsonObject& fields,
                      std::uint32_t seed, const std::array<float, 3>& result, float frontal = 0.f) {
        cases.append(QJsonObject { { "name", name }, { "kind", kind }, { "mesh", meshJson }, { "hit", hitJson(hit) },
            { "fields", fields }, { "seed", int(seed) }, { "frontalDistance", frontal },
            { "added", toJson(result.data(), 3) } });
    };
    // Raised before every case, through the mapped ones further down as well, so each case has its
    // own seed. Inserting a case shifts the seeds after it, which the records follow.
    std::uint32_t seed = 100;
    for (const OcclusionCase& c : occlusion) {
        const BakeRay hit = mesh.cast(c.origin);
        SecondaryRayTable table;
        buildSecondaryRayTable(table, c.cosine, c.spread, c.count);
        const RaytraceContext context = mesh.context();
        float maxDistance = c.maxDistance;
        // The limit is measured with a ray along the axis from the same hit point and with the
        // same minimum, so blocker and maximum distance are equal to the last bit. A hand-written
        // 0.5 could land on either side of the comparison through rounding.
        if (maxDistance < 0.f) {
            BakeRay up;
            const std::array<float, 3> from = rayPoint(hit);
            const float axis[3] = { 0.f, 0.f, 1.f };
            up.reset(from.data(), axis, c.minDistance, 10.f);
            mesh.scene->intersect(up);
            ASSERT_TRUE(up.hasHit());
            maxDistance = up.tfar();
        }
        // Null lifts the restriction to the hit's own mesh.
        const std::int32_t* ids = c.sameMesh ? mesh.meshIds.data() : nullptr;
        const std::uint8_t backface = c.ignoreBackface ? 1 : 0;
        ++seed;
        // Must come directly before the evaluation: any draw in between would turn the secondary
        // rays differently from the script's.
        seedTangentFrameRandom(seed);
        std::array<float, 3> result;
        if (std::string(c.kind) == "ao") {
            AOTraits traits;
            traits.rayTable = &table;
            traits.meshIds = ids;
            traits.minOccluderDistance = c.minDistance;
            traits.maxOccluderDistance = maxDistance;
            traits.attenuation = c.attenuation;
            traits.ignoreBackface = backface;
            result = added([&](float* texel) { traits.accumulateHit(context, hit, texel); });
        } else if (std::string(c.kind) == "bent") {
            // Filled by position, here and for thickness: table, mesh ids, minimum, maximum,
            // back-face flag. Swapping the two distances would still compile.
            const BentNormalsTraits traits { { &table, ids, c.minDistance, maxDistance, backface } };
            result = added([&](float* texel) { traits.accumulateHit(context, hit, texel); });
        } else {
            const ThicknessTraits traits { { &table, ids, c.minDistance, maxDistance, backface } };
            result = added([&](float* texel) { traits.accumulateHit(context, hit, texel); });
        }
        for (int i = 0; i < 3; ++i) {
            // NaN marks a result without a hand-worked value; comparing with it would always fail.
            if (!std::isnan(c.expected[std::size_t(i)])) {
                EXPECT_NEAR(result[std::size_t(i)], c.expected[std::size_t(i)], 1e-5f) << c.name;
            }
        }
        // Records the measured maximum distance, not the -1 that asked for it.
        record(c.name, c.kind, hit,
            { { "cosine", c.cosine }, { "spread", double(c.spread) }, { "count", int(c.count) },
                { "min", double(c.minDistance) }, { "max", double(maxDistance) }, { "attenuation", c.attenuation },
                { "ignoreBackface", c.ignoreBackface }, { "sameMesh", c.sameMesh } },
            seed, result);
    }

    // Ambient occlusion through a normal map: a constant map changes only the axis; a varied one darkens where
    // its relief faces away, neighbours outside the layout (coverage 0) dropping out.
    const TestImage flat([](int, int) { return std::array<float, 4> { 0.5f, 0.5f, 1.f, 1.f }; });
    // Decodes to (0.6, 0, 0.8), a unit vector leaning towards +x: 2 * 0.8 - 1 = 0.6 and 2 * 0.9 -
    // 1 = 0.8.
    const TestImage tilted([](int, int) { return std::array<float, 4> { 0.8f, 0.5f, 0.9f, 1.f }; });
    // Red rises by 0.1 per column and green by 0.08 per row, so neighbouring texels differ in both
    // directions.
    const TestImage relief([](int x, int y) {
        return std::array<float, 4> { 0.5f + 0.1f * float(x), 0.4f + 0.08f * float(y), 0.9f, 1.f };
    });
    // Coverage sits in alpha; the texel in column 3 of row 1 is the only empty one.
    const TestImage coverage([](int x, int y) {
        return std::array<float, 4> { 0, 0, 0, x == 3 && y == 1 ? 0.f : 1.f };
    });
    const TestImage full([](int, int) { return std::array<float, 4> { 0, 0, 0, 1 }; });
    struct MapCase
    {
        const char* name;
        const TestImage* normals;
        const TestImage* coverage;
        std::array<float, 3> origin;
        float expected;
    };
    const std::vector<MapCase> mapped = {
        { "flat map: the plain value", &flat, &full, floor, 0.5f },
        { "tilted constant map", &tilted, &full, nearWall, any },
        { "relief", &relief, &full, nearWall, any },
        { "relief beside an empty texel", &relief, &coverage, nearWall, any },
        { "relief on the ramp", &relief, &coverage, { 10.5f, 0.5f, 5.f }, any },
    };
    for (const MapCase& c : mapped) {
        const BakeRay hit = mesh.cast(c.origin);
        SecondaryRayTable table;
        // A case with a hand-worked value uses a single ray along the axis; the flat map then
        // gives the 0.5 of the linear case above. The others spread 16 rays over the hemisphere.
        const bool exact = !std::isnan(c.expected);
        buildSecondaryRayTable(table, 1, exact ? 0.f : 180.f, exact ? 1 : 16);
        AOTraits traits;
        traits.rayTable = &table;
        traits.minOccluderDistance = 1e-3f;
        traits.maxOccluderDistance = 1.f;
        traits.attenuation = 2;
        traits.uvs = mesh.uvs.data();
        traits.normalMapSampler = c.normals->sampler;
        traits.positionMapSampler = c.coverage->sampler;
        // Must match the size of both images.
        traits.normalMapWidth = traits.normalMapHeight = 4;
        const RaytraceContext context = mesh.context();
        seedTangentFrameRandom(++seed);
        const std::array<float, 3> result = added([&](float* texel) { traits.accumulateHit(context, hit, texel); });
        if (exact) {
            EXPECT_NEAR(result[0], c.expected, 1e-5f) << c.name;
        }
        record(c.name, "ao", hit,
            { { "cosine", 1 }, { "spread", exact ? 0. : 180. }, { "count", exact ? 1 : 16 }, { "min", 1e-3 },
                { "max", 1. }, { "attenuation", 2 }, { "ignoreBackface", false }, { "sameMesh", false },
                { "normalMap", c.normals->toJson() }, { "positionMap", c.coverage->toJson() } },
            seed, result);
    }

    // The transfers without secondary rays, on the ramp (every attribute differs per vertex) and the floor.
    const RaytraceContext context = mesh.context(0.25f);
    // The ramp is met at weights 0.5, 0.25 and 0.25 of its vertices, at height 0.25 * 0.5 + 0.25 *
    // 1 = 0.375, so tfar is 5 - 0.375 = 4.625.
    const BakeRay ramp = mesh.cast({ 10.5f, 0.5f, 5.f });
    // This ray starts 0.25 above the floor, exactly the context's frontal distance, which is why
    // its height must come out as 0.
    const BakeRay floorHit = mesh.cast(floor);
    // The same point on the ramp with a direction of length 2: tfar halves to 2.3125, so an
    // evaluation that takes it for a distance gives itself away.
    const BakeRay longDirection = mesh.cast({ 10.5f, 0.5f, 5.f }, { 0.f, 0.f, -2.f });
    auto run = [&](const auto& traits, const BakeRay& hit) {
        return added([&](float* texel) { traits.accumulateHit(context, hit, texel); });
    };
    EXPECT_NEAR(run(HeightTraits(), floorHit)[0], 0.f, 1e-6f) << "at the low-poly point";
    record("height at the point", "height", floorHit, {}, 0, run(HeightTraits(), floorHit), 0.25f);
    record("height, far", "height", ramp, {}, 0, run(HeightTraits(), ramp), 0.25f);
    record("height, long direction", "height", longDirection, {}, 0, run(HeightTraits(), longDirection), 0.25f);
    for (const int axis : { -1, 0, 1, 2 }) {
        PositionTraits traits;
        traits.axis = axis;
        traits.positions = mesh.positions.data();
        // Offset and scale differ in every component, and one of each is negative, so a mixed-up
        // axis or a lost sign changes the result.
        const float offset[3] = { 10.f, -1.f, 0.5f };
        const float scale[3] = { 0.5f, 2.f, -1.f };
        std::copy(offset, offset + 3, traits.offset);
        std::copy(scale, scale + 3, traits.scale);
        record(QString("position, axis %1").arg(axis), "position", ramp,
            { { "axis", axis }, { "offset", toJson(offset, 3) }, { "scale", toJson(scale, 3) } }, 0, run(traits, ramp));
    }
    record("normal", "normal", ramp, {}, 0, run(NormalTraits(), ramp));
    // A copy, so that the context captured by run() stays without colours.
    RaytraceContext colored = context;
    colored.colors = mesh.colors.data();
    record("vertex colour", "vertexColor", ramp, {}, 0,
        added([&](float* t) { VertexColorTraits().accumulateHit(colored, ramp, t); }));
    // The same pointer now leads to colours per triangle; whether it is indexed by vertex or by
    // triangle is up to the traits used with it.
    colored.colors = mesh.triangleColors.data();
    record("triangle colour", "triangleColor", ramp, {}, 0,
        added([&](float* t) { TriangleColorTraits().accumulateHit(colored, ramp, t); }));
    for (const bool soft : { false, true }) {
        const CurvatureTraits traits { mesh.curvatures.data(), std::uint8_t(soft), 1.7f };
        record(soft ? "curvature, soft" : "curvature", "curvature", ramp,
            { { "softSaturate", soft }, { "intensity", 1.7 } }, 0, run(traits, ramp));
    }
    // One zero per vertex. Zero curvature gives mid grey without soft saturation and black with
    // it, here with an intensity of 3.
    const std::vector<float> flatCurvature(15, 0.f);
    EXPECT_EQ(run(CurvatureTraits { flatCurvature.data(), 0, 1.f }, ramp)[0], 0.5f);
    EXPECT_EQ(run(CurvatureTraits { flatCurvature.data(), 1, 3.f }, ramp)[0], 0.f);
    record("texture", "texture", ramp, { { "texture", relief.toJson() } }, 0,
        run(TextureTraits { mesh.uvs.data(), relief.sampler }, ramp));
    for (const bool invert : { false, true })
        for (const bool perFragment : { false, true }) {
            // All four combinations of flipping green and working per fragment are compared, with
            // tangents and binormals that vary across the ramp.
            const TextureNormalTraits traits { mesh.uvs.data(), relief.sampler, mesh.tangents.data(),
                mesh.binormals.data(), std::uint8_t(invert), std::uint8_t(perFragment) };
            record(QString("texture normal %1 %2").arg(invert).arg(perFragment), "textureNormal", ramp,
                { { "texture", relief.toJson() }, { "invertGreen", invert }, { "perFragment", perFragment } }, 0,
                run(traits, ramp));
        }
    // A flat normal-map texel gives the encoded normal whatever the tangents.
    const TextureNormalTraits flatTransfer { mesh.uvs.data(), flat.sampler, mesh.tangents.data(), mesh.binormals.data(),
        1, 1 };
    // The floor's normal (0, 0, 1) encoded as n * 0.5 + 0.5 is (0.5, 0.5, 1).
    const std::array<float, 3> encoded = run(flatTransfer, floorHit);
    EXPECT_NEAR(encoded[0], 0.5f, 1e-6f);
    EXPECT_NEAR(encoded[1], 0.5f, 1e-6f);
    EXPECT_NEAR(encoded[2], 1.f, 1e-6f);
    // Every case recorded in this test goes to the script in one call.
    expectOracleAgrees("hit_oracle.py", cases);
}

// Missing normals are zero-filled: the evaluations must not turn them into NaN texels.
TEST(HitEvaluation, ZeroNormalsStayFinite)
{
    HitMesh mesh;
    // Overwritten in place: size and address stay the same, and the ray scene was built from
    // positions and indices only.
    std::fill(mesh.normals.begin(), mesh.normals.end(), 0.f);
    RaytraceContext context = mesh.context();
    const BakeRay hit = mesh.cast({ 0.05f, 0.07f, 0.25f });
    SecondaryRayTable table;
    buildSecondaryRayTable(table, 1, 180.f, 8);
    AOTraits ao;
    ao.rayTable = &table;
    ao.maxOccluderDistance = 5.f;
    // No lower limit and a maximum of 5, so the ceiling 0.5 above the hit is well within range.
    const BentNormalsTraits bent { { &table, nullptr, 0.f, 5.f, 0 } };
    const ThicknessTraits thickness { { &table, nullptr, 0.f, 5.f, 0 } };
    // Four zeros for each of the 15 vertices, used as both tangents and binormals, so the transfer
    // has no usable direction at all.
    const std::vector<float> zero4(60, 0.f);
    const TestImage flat([](int, int) { return std::array<float, 4> { 0.5f, 0.5f, 1.f, 1.f }; });
    const TextureNormalTraits transfer { mesh.uvs.data(), flat.sampler, zero4.data(), zero4.data(), 0, 1 };
    auto run
        = [&](const auto& traits) { return added([&](float* texel) { traits.accumulateHit(context, hit, texel); }); };
    // Without a normal the point counts as fully open, despite the ceiling above it.
    EXPECT_EQ(run(ao), (std::array<float, 3> { 1.f, 1.f, 1.f }));
    EXPECT_EQ(run(thickness), (std::array<float, 3> { 1.f, 1.f, 1.f }));
    // The zero vector comes out as it is here, whereas the texture transfer encodes it, which
    // gives 0.5 in each channel.
    EXPECT_EQ(run(bent), (std::array<float, 3> { 0.f, 0.f, 0.f }));
    EXPECT_EQ(run(NormalTraits()), (std::array<float, 3> { 0.f, 0.f, 0.f }));
    EXPECT_EQ(run(transfer), (std::array<float, 3> { 0.5f, 0.5f, 0.5f }));
}

} // namespace
} // namespace Qvx::test
