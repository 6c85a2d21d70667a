/*
 * Bakes small scenes with known answers through the baker manager and compares single texels with
 * values worked out by hand or by formula. The mesh helpers build quads, a box corner and spheres;
 * bake() creates the baker, fills its property bag, runs it and returns the map together with the
 * baker that made it; texel() reads the float result. Row 0 is the top of a map, so a texel's v is
 * 1 - (y + 0.5) / height. Tests that bake start with REQUIRE_GL and are skipped where no bakers
 * are registered.
 */
#include "baking/src/AttributeSlot.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/DetailMapBaker.h"
#include "baking/src/GLMapBakerManager.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "baking/tests/support/LogCapture.h"
#include "baking/tests/support/SphereMesh.h"

#include <QVariant>
#include <array>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// Backing store for one SceneMesh, shared by the callbacks that meshFrom() hands over. Fill it
// completely before that call: the mesh is given raw pointers into these vectors, and a later
// insertion could move their storage.
struct MeshData
{
    std::vector<float> positions, normals, tangents, binormals, uvs, colors;
    std::vector<std::uint32_t> indices;
};

// Axis-aligned quads over z planes, normals up, UVs equal to x and y.
struct Quad
{
    float x0, x1, y0, y1, z;
};

// Each empty callback captures the shared pointer, so the arrays stay alive for as long as a
// callback is held, even after the caller's own pointer is gone. The vertex count comes from the
// positions, so the other arrays that are filled must describe the same number of vertices.
SceneMesh meshFrom(const std::shared_ptr<MeshData>& data, const std::string& name, bool withNormals = true)
{
    SceneMesh mesh(std::uint32_t(data->positions.size() / 3), name);
    mesh.setAttribute(Position, data->positions.data(), 3, [data] {});
    // Leaving the normals out here, though the data holds them, is how the failure test gets a
    // high-poly mesh that lacks them.
    if (withNormals)
        mesh.setAttribute(Normal, data->normals.data(), 3, [data] {});
    // Tangents and binormals are handed over as a pair, decided by the tangents alone, so whoever
    // fills one must fill the other. The corner, the spheres and the height field have neither.
    if (!data->tangents.empty()) {
        mesh.setAttribute(Tangent, data->tangents.data(), 3, [data] {});
        mesh.setAttribute(Binormal, data->binormals.data(), 3, [data] {});
    }
    if (!data->uvs.empty())
        mesh.setAttribute(UV0, data->uvs.data(), 2, [data] {});
    if (!data->colors.empty())
        mesh.setAttribute(Color, data->colors.data(), 3, [data] {});
    mesh.setIndices(data->indices.data(), std::uint32_t(data->indices.size()), [data] {});
    mesh.setFlags(3);
    return mesh;
}

// `reversed` winds the triangles clockwise seen from their normals' side.
SceneMesh quadMesh(
    const std::vector<Quad>& quads, const std::string& name, bool withNormals = true, bool reversed = false)
{
    // Four vertices per quad, none shared between quads, so neighbours such as the two steps can
    // meet at the same x with different heights. Tangent, binormal and normal are the x, y and z
    // axes, which makes tangent space equal to world space on these meshes.
    auto data = std::make_shared<MeshData>();
    for (const Quad& q : quads) {
        // Taken before the corners are added, so it is the index of this quad's first vertex: 0,
        // 4, 8 and so on.
        const auto base = std::uint32_t(data->positions.size() / 3);
        // The corners run counter-clockwise seen from above, so the plain order below winds
        // towards the +z normal.
        const float corners[4][2] = { { q.x0, q.y0 }, { q.x1, q.y0 }, { q.x1, q.y1 }, { q.x0, q.y1 } };
        for (const auto& c : corners) {
            data->positions.insert(data->positions.end(), { c[0], c[1], q.z });
            data->normals.insert(data->normals.end(), { 0, 0, 1 });
            data->tangents.insert(data->tangents.end(), { 1, 0, 0 });
            data->binormals.insert(data->binormals.end(), { 0, 1, 0 });
            data->uvs.insert(data->uvs.end(), { c[0], c[1] });
            // Colour repeats x and y, so an interpolated colour tells where the surface was hit;
            // the constant 0.25 checks the third channel.
            data->colors.insert(data->colors.end(), { c[0], c[1], 0.25f });
        }
        // Swapping the last two indices of both triangles turns the winding but leaves vertices
        // and normals as they are, so winding and normals then disagree.
        if (reversed)
            data->indices.insert(data->indices.end(), { base, base + 2, base + 1, base, base + 3, base + 2 });
        else
            data->indices.insert(data->indices.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
    }
    return meshFrom(data, name, withNormals);
}

// An inner box corner: the floor z = 0 over the UV square and unit walls on x = 0 and y = 0, normals inward, the
// walls' UVs outside the square (so only the floor is baked).
SceneMesh cornerMesh()
{
    // The corner order of the three faces makes their winding agree with the inward normals.
    // Vertices along the shared edges are repeated per face, because normals and UVs differ there.
    auto data = std::make_shared<MeshData>();
    const float faces[3][4][3] = { { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } },
        { { 0, 0, 0 }, { 0, 1, 0 }, { 0, 1, 1 }, { 0, 0, 1 } }, { { 0, 0, 0 }, { 0, 0, 1 }, { 1, 0, 1 }, { 1, 0, 0 } } };
    const float normals[3][3] = { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } };
    for (int f = 0; f < 3; ++f) {
        const auto base = std::uint32_t(data->positions.size() / 3);
        for (const auto& p : faces[f]) {
            data->positions.insert(data->positions.end(), { p[0], p[1], p[2] });
            data->normals.insert(data->normals.end(), { normals[f][0], normals[f][1], normals[f][2] });
            if (f == 0)
                data->uvs.insert(data->uvs.end(), { p[0], p[1] });
            else
                data->uvs.insert(data->uvs.end(), { 2.f + p[0] + p[1], p[2] });
        }
        // The two triangles split the face along the diagonal from its first corner to its third.
        data->indices.insert(data->indices.end(), { base, base + 1, base + 2, base, base + 2, base + 3 });
    }
    return meshFrom(data, "corner");
}

Scene sceneOf(const SceneMesh& mesh)
{
    Scene scene;
    scene.addMesh(mesh);
    return scene;
}

// The low-poly plane z = 0 over the UV square.
Scene lowPlane()
{
    return sceneOf(quadMesh({ { 0, 1, 0, 1, 0 } }, "plane"));
}

// Steps over the plane: z = +0.005 on the left half, -0.003 on the right.
Scene highSteps()
{
    // The sheet reaches 0.1 beyond the UV square on all sides, so rays from border texels still
    // land on it. The halves meet at x = 0.5, between texel columns 15 and 16 of a 32-texel map.
    return sceneOf(quadMesh({ { -0.1f, 0.5f, -0.1f, 1.1f, 0.005f }, { 0.5f, 1.1f, -0.1f, 1.1f, -0.003f } }, "steps"));
}

// The typed pointer refers to the object held by the owner, so it is valid only while this struct
// keeps that object. It stays null when the id does not yield a DetailMapBaker, and then ok is
// false and there is no result.
struct Bake
{
    std::unique_ptr<AbstractMapBaker> owner;
    DetailMapBaker* baker = nullptr;
    bool ok = false;
    SurfacePtr result;
};

// Bakes `id` at `size` (no dilation) with the parameters over the defaults.
Bake bake(FakeBakingContext& context, const char* id, const Scene& low, const Scene& high, const QSize& size,
    const QVariantMap& parameters)
{
    Bake b;
    b.owner.reset(GLMapBakerManager::instance().createBaker(id));
    b.baker = qobject_cast<DetailMapBaker*>(b.owner.get());
    // An unknown id or a baker of another class ends here, which a caller sees as a failed bake.
    if (!b.baker)
        return b;
    // The properties must exist before values can be set, so they are created if the baker came
    // without them.
    if (!b.baker->properties())
        b.baker->initProperties();
    const QSharedPointer<BakerProperties> bag = b.baker->properties();
    // The bag holds the sides' base-2 exponents.
    bag->setValue("AbstractMapBaker.OutputSize",
        QSize(int(std::lround(std::log2(size.width()))), int(std::lround(std::log2(size.height())))));
    // Filling beyond the baked texels is turned off, so a texel holds what its own rays found and
    // misses stay visible.
    bag->setValue("AbstractMapBaker.DilationWidth", 0);
    bag->setValue("AbstractMapBaker.ApplyDiffusion", false);
    // The test's parameters come last so that they can override the settings above, as the mask
    // test does with the dilation width.
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it)
        bag->setValue(it.key().toLatin1(), it.value());
    // The result is fetched whether or not the bake succeeded, since the cancellation test looks
    // at the partly baked map.
    b.ok = GLMapBakerManager::instance().bakeDetail(&context, b.baker, &low, &high, nullptr);
    b.result = b.baker->result();
    return b;
}

// Channel c of texel (x, y), row 0 the top of the map (largest v).
float texel(const SurfacePtr& map, int x, int y, int c = 0)
{
    // Formats other than LUM32F are read as four floats per texel. For LUM32F the channel must
    // stay 0, or the read lands on a neighbouring texel.
    const int channels = map->format() == Image::LUM32F ? 1 : 4;
    return reinterpret_cast<const float*>(map->row(y))[channels * x + c];
}

// This is a macro because GTEST_SKIP returns from the function it stands in; inside a helper it
// would leave only the helper, and the test would carry on.
#define REQUIRE_GL()                                                                                                  \
    if (GLMapBakerManager::instance().bakerIds().isEmpty())                                                           \
    GTEST_SKIP() << "no OpenGL 3.3"

TEST(DetailBake, HeightOfStepsWithAndWithoutTheMeasuredRange)
{
    REQUIRE_GL();
    const Scene low = lowPlane();
    const Scene high = highSteps();
    struct Row
    {
        bool maximize;
        float left, right;
    };
    // With a reach of 0.01, the left step gives 0.5 + 0.5 * 0.005 / 0.01 = 0.75 and the right 0.5
    // - 0.5 * 0.003 / 0.01 = 0.35. With the measured range, the largest magnitude is 0.005, so the
    // left becomes 1 and the right 0.5 - 0.5 * 0.6 = 0.2.
    for (const Row& row : { Row { false, 0.75f, 0.35f }, Row { true, 1.0f, 0.2f } }) {
        SCOPED_TRACE(row.maximize);
        FakeBakingContext context;
        const Bake b = bake(context, "GLMapBakerManager.HeightFromDetail", low, high, { 32, 32 },
            { { "MaxHeight", 0.01 }, { "MaxDepth", 0.01 }, { "RelativeScale", false },
                { "MaximizeRange", row.maximize } });
        ASSERT_TRUE(b.ok);
        ASSERT_EQ(b.result->size(), QSize(32, 32));
        ASSERT_EQ(b.result->format(), Image::LUM32F);
        // Columns 3 and 28 lie well inside the two halves, and the rows sample the top, middle and
        // bottom, where the height must be the same.
        for (int y : { 2, 16, 29 }) {
            EXPECT_NEAR(texel(b.result, 3, y), row.left, 1e-4f) << y;
            EXPECT_NEAR(texel(b.result, 28, y), row.right, 1e-4f) << y;
        }
    }
}

// Two low-poly patches under two high-poly sheets that both cover the whole square, A's above B's: matching by
// name gives each texel its own patch's sheet, otherwise the upper sheet wins everywhere. With back faces ignored,
// sheets wound against their normals bake as the originals.
TEST(DetailBake, MeshMatchingAndRewinding)
{
    REQUIRE_GL();
    // The patches share the edge x = 0.5 and together fill the UV square. Their names differ from
    // those of the sheets only in the ending, A_low against A_high, which is what matching by name
    // has to see through.
    Scene low;
    low.addMesh(quadMesh({ { 0, 0.5f, 0, 1, 0 } }, "A_low"));
    low.addMesh(quadMesh({ { 0.5f, 1, 0, 1, 0 } }, "B_low"));
    struct Row
    {
        const char* name;
        int filter;
        bool reversed;
        float left, right;
    };
    // 0.75 is the height 0.005 of sheet A and 0.35 the height -0.003 of sheet B, both over a reach
    // of 0.01. The last row expects the same values as the first although its triangles are wound
    // the other way; without rewinding, ignoring back faces would drop the hits.
    const Row rows[] = { { "by mesh name", 1, false, 0.75f, 0.35f }, { "always", 0, false, 0.75f, 0.75f },
        { "by mesh name, rewound", 1, true, 0.75f, 0.35f } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Scene high;
        high.addMesh(quadMesh({ { -0.1f, 1.1f, -0.1f, 1.1f, 0.005f } }, "A_high", true, row.reversed));
        high.addMesh(quadMesh({ { -0.1f, 1.1f, -0.1f, 1.1f, -0.003f } }, "B_high", true, row.reversed));
        FakeBakingContext context;
        const Bake b = bake(context, "GLMapBakerManager.HeightFromDetail", low, high, { 32, 32 },
            { { "MaxHeight", 0.01 }, { "MaxDepth", 0.01 }, { "RelativeScale", false }, { "MaximizeRange", false },
                { "FilterMethod", row.filter }, { "IgnoreBackface", true } });
        ASSERT_TRUE(b.ok);
        EXPECT_NEAR(texel(b.result, 3, 16), row.left, 1e-4f);
        EXPECT_NEAR(texel(b.result, 28, 16), row.right, 1e-4f);
    }
}

TEST(DetailBake, NormalsOfAFlatPairInWorldAndTangentSpace)
{
    REQUIRE_GL();
    const Scene low = lowPlane();
    const Scene high = sceneOf(quadMesh({ { -0.1f, 1.1f, -0.1f, 1.1f, 0.002f } }, "flat"));
    // The plane's tangent frame is the world axes, so both result types must store the normal (0,
    // 0, 1) as 0.5 * n + 0.5 = (0.5, 0.5, 1). No ray distances are passed, so this also runs on
    // the baker's defaults.
    for (int resultType : { 0, 1 }) {
        SCOPED_TRACE(resultType);
        FakeBakingContext context;
        const Bake b = bake(
            context, "GLMapBakerManager.NormalFromDetail", low, high, { 32, 32 }, { { "ResultType", resultType } });
        ASSERT_TRUE(b.ok);
        ASSERT_EQ(b.result->size(), QSize(32, 32));
        for (int y : { 3, 20 })
            for (int x : { 5, 26 }) {
                EXPECT_NEAR(texel(b.result, x, y, 0), 0.5f, 2e-3f);
                EXPECT_NEAR(texel(b.result, x, y, 1), 0.5f, 2e-3f);
                EXPECT_NEAR(texel(b.result, x, y, 2), 1.0f, 2e-3f);
            }
    }
}

// A height field h = 0.01 sin(2 pi x) sin(2 pi y) with its analytic normals over the plane: the tangent-space map
// is normalize(-dh/dx, -dh/dy, 1), its green flipped for "DirectX".
TEST(DetailBake, TangentNormalsOfAHeightField)
{
    REQUIRE_GL();
    const double pi = 3.14159265358979323846, amplitude = 0.01;
    // The two partial derivatives of h. The mesh normals and the expected texels both come from
    // this function, so they differ only by interpolation and sampling.
    const auto slope = [&](double x, double y) {
        return std::array<double, 2> { 2 * pi * amplitude * std::cos(2 * pi * x) * std::sin(2 * pi * y),
            2 * pi * amplitude * std::sin(2 * pi * x) * std::cos(2 * pi * y) };
    };
    const auto unit = [](double a, double b) {
        const double l = std::sqrt(a * a + b * b + 1);
        return std::array<double, 3> { a / l, b / l, 1 / l };
    };
    auto data = std::make_shared<MeshData>();
    // 120 cells over a width of 1.2 make a spacing of 0.01, with the same 0.1 margin around the UV
    // square as the quads. There are 121 vertices per row.
    const int cells = 120;
    for (int j = 0; j <= cells; ++j)
        for (int i = 0; i <= cells; ++i) {
            const double x = -0.1 + 1.2 * i / cells, y = -0.1 + 1.2 * j / cells;
            const std::array<double, 2> d = slope(x, y);
            const std::array<double, 3> n = unit(-d[0], -d[1]);
            data->positions.insert(data->positions.end(),
                { float(x), float(y), float(amplitude * std::sin(2 * pi * x) * std::sin(2 * pi * y)) });
            data->normals.insert(data->normals.end(), { float(n[0]), float(n[1]), float(n[2]) });
        }
    for (int j = 0; j < cells; ++j)
        for (int i = 0; i < cells; ++i) {
            // Vertex a is the cell's corner at lowest x and y. One row up is a + 121, so the
            // opposite corner is a + 122; both triangles run counter-clockwise seen from above, in
            // keeping with the upward normals.
            const auto a = std::uint32_t(j * (cells + 1) + i);
            data->indices.insert(data->indices.end(),
                { a, a + 1, a + std::uint32_t(cells) + 2, a, a + std::uint32_t(cells) + 2, a + std::uint32_t(cells) + 1 });
        }
    const Scene high = sceneOf(meshFrom(data, "field"));
    const Scene low = lowPlane();
    for (int invertGreen : { 0, 1 }) {
        SCOPED_TRACE(invertGreen);
        FakeBakingContext context;
        // The reach of 0.1 is ten times the amplitude, so rays from the plane meet the field at
        // its peaks and in its troughs alike.
        const Bake b = bake(context, "GLMapBakerManager.NormalFromDetail", low, high, { 64, 64 },
            { { "ResultType", 1 }, { "InvertGreen", invertGreen }, { "MaxHeight", 0.1 }, { "MaxDepth", 0.1 },
                { "RelativeScale", false } });
        ASSERT_TRUE(b.ok);
        for (int y = 2; y < 62; y += 5)
            for (int x = 2; x < 62; x += 5) {
                // The texel's centre in UV, which is also its x and y on the plane. Row 2 of 64
                // lies at v = 1 - 2.5 / 64 = 0.961.
                const double u = (x + 0.5) / 64, v = 1 - (y + 0.5) / 64;
                const std::array<double, 2> d = slope(u, v);
                std::array<double, 3> n = unit(-d[0], -d[1]);
                // The sign is turned before encoding, so a green of 0.47 becomes 0.53.
                if (invertGreen)
                    n[1] = -n[1];
                // The steepest slope, 2 pi * 0.01 = 0.063, moves a channel about 0.031 away from
                // 0.5. The tolerance of 0.01 is below that, so a wrong sign or swapped axes would
                // still fail where the slope is large.
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(texel(b.result, x, y, c), 0.5 * n[std::size_t(c)] + 0.5, 0.01)
                        << x << ", " << y << " channel " << c;
            }
    }
}

TEST(DetailBake, MaskPositionAndColourOverHalfACover)
{
    REQUIRE_GL();
    const Scene low = lowPlane();
    // The cover ends at x = 0.5. The centre of column 15 is 15.5 / 32 = 0.484 and is hit; that of
    // column 16 is 0.516 and misses. This is why the mask checks those two columns and expects
    // exact values.
    const Scene high = sceneOf(quadMesh({ { -0.1f, 0.5f, -0.1f, 1.1f, 0.005f } }, "half"));
    const QVariantMap distances { { "MaxHeight", 0.01 }, { "MaxDepth", 0.01 }, { "RelativeScale", false } };
    FakeBakingContext context;
    // A dilation width would blur the border: the mask ignores it.
    QVariantMap dilated = distances;
    dilated.insert("AbstractMapBaker.DilationWidth", 10);
    Bake mask = bake(context, "GLMapBakerManager.MaskFromDetail", low, high, { 32, 32 }, dilated);
    ASSERT_TRUE(mask.ok);
    ASSERT_EQ(mask.result->format(), Image::LUM32F);
    EXPECT_EQ(texel(mask.result, 3, 10), 1.f);
    EXPECT_EQ(texel(mask.result, 15, 10), 1.f);
    EXPECT_EQ(texel(mask.result, 16, 10), 0.f);
    EXPECT_EQ(texel(mask.result, 28, 10), 0.f);

    // "BSphere": the unit box of the plane centred in a cube of its largest extent, so z moves up by 0.5.
    QVariantMap position = distances;
    position.insert("Normalization", 1);
    const Bake p = bake(context, "GLMapBakerManager.PositionFromDetail", low, high, { 32, 32 }, position);
    ASSERT_TRUE(p.ok);
    // Texel (3, 10) has its centre at x = 0.109 and y = 0.672. Position and colour must both give
    // these numbers, as the ray goes straight up from the plane and the vertex colours repeat x
    // and y.
    const float x = (3 + 0.5f) / 32, y = 1 - (10 + 0.5f) / 32;
    EXPECT_NEAR(texel(p.result, 3, 10, 0), x, 1e-4f);
    EXPECT_NEAR(texel(p.result, 3, 10, 1), y, 1e-4f);
    // The sheet's height 0.005 plus the shift of 0.5.
    EXPECT_NEAR(texel(p.result, 3, 10, 2), 0.505f, 1e-6f);
    EXPECT_EQ(texel(p.result, 28, 10, 3), 0.f) << "no hit, no coverage";

    // Vertex colours (x, y, 0.25) interpolated at the hit.
    QVariantMap color = distances;
    color.insert("ColorSource", 0);
    const Bake c = bake(context, "GLMapBakerManager.ColorFromDetail", low, high, { 32, 32 }, color);
    ASSERT_TRUE(c.ok);
    EXPECT_NEAR(texel(c.result, 3, 10, 0), x, 1e-4f);
    EXPECT_NEAR(texel(c.result, 3, 10, 1), y, 1e-4f);
    EXPECT_NEAR(texel(c.result, 3, 10, 2), 0.25f, 1e-6f);

}

TEST(DetailBake, RgbTexturesAreTransferred)
{
    REQUIRE_GL();
    const Scene low = lowPlane();
    const Scene high = sceneOf(quadMesh({ { -0.1f, 1.1f, -0.1f, 1.1f, 0.005f } }, "flat"));
    // A uniform RGB8 image of 6 x 3 texels: no bilinear sampler reads three channels, and the sides are not powers
    // of two.
    auto image = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(6, 3, Image::RGB8)));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            // RGB8 takes three bytes a texel, so x is scaled by 3 and the row pointer supplies any
            // padding between rows.
            std::uint8_t* p = image->row(y) + 3 * x;
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
        }
    FakeBakingContext context;
    // The image is stored under the same name that the TextureFileName property asks for below.
    context.images.insert("checker.png", image);
    const Bake b = bake(context, "GLMapBakerManager.TextureFromDetail", low, high, { 32, 32 },
        { { "TextureFileName", "checker.png" }, { "FilteringMode", 1 }, { "MaxHeight", 0.01 }, { "MaxDepth", 0.01 },
            { "RelativeScale", false } });
    ASSERT_TRUE(b.ok);
    // All texels are alike, so the expected values, 0.784, 0.392 and 0.196, do not depend on where
    // in the image a ray lands.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(texel(b.result, 15, 15, c), (c == 0 ? 200.f : c == 1 ? 100.f : 50.f) / 255.f, 1e-3f) << c;
}

TEST(DetailBake, AmbientOcclusionInAnInnerCorner)
{
    REQUIRE_GL();
    // No high-poly file: the corner occludes itself.
    const Scene low = sceneOf(cornerMesh());
    const Scene none;
    FakeBakingContext context;
    // The maximum distance is an absolute 0.2, far less than the unit walls, so a floor point near
    // a wall's middle sees it as if it had no end.
    const Bake b = bake(context, "GLMapBakerManager.AOFromDetail", low, none, { 256, 256 },
        { { "NbSecondary", 256 }, { "Attenuation", 0 }, { "MaxDistance", 0.2 }, { "MaxDistanceRelativeScale", false },
            { "HiPolyMesh", QStringList() } });
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.result->format(), Image::LUM32F);
    // Farther than the maximum distance from both walls: open.
    EXPECT_EQ(texel(b.result, 200, 56), 1.f);
    // The centre of this texel is at x = 0.939 and y = 0.959, and that of the one before at 0.783
    // and 0.779. No ray of length 0.2 can reach a wall from either, so the result is compared
    // exactly.
    EXPECT_EQ(texel(b.result, 240, 10), 1.f);
    // Half a texel from one wall it hides half the cosine-weighted sky, in the corner two walls three quarters.
    EXPECT_NEAR(texel(b.result, 0, 128), 0.5f, 0.03f);
    EXPECT_NEAR(texel(b.result, 128, 255), 0.5f, 0.03f);
    // Column 0 lies along the wall x = 0 and row 255, the bottom of the map, along the wall y = 0.
    // This texel touches both, which leaves a quarter of the sky open.
    EXPECT_NEAR(texel(b.result, 0, 255), 0.25f, 0.03f);
}

// Bent normals over the corner: straight up on the open floor; at a wall's foot the cosine-weighted mean of the
// open half of the sky, (2/3 x 2/pi, 0, 2/3) normalised to (0.537, 0, 0.844), tilted away from the wall.
TEST(DetailBake, BentNormalsInAnInnerCorner)
{
    REQUIRE_GL();
    const Scene low = sceneOf(cornerMesh());
    const Scene none;
    FakeBakingContext context;
    // Here UseLowPolyAsHighPoly makes the corner its own occluder, where the ambient occlusion
    // test passes an empty mesh list instead.
    const Bake b = bake(context, "GLMapBakerManager.BentNormalsFromDetail", low, none, { 256, 256 },
        { { "NbSecondary", 256 }, { "MaxDistance", 0.2 }, { "MaxDistanceRelativeScale", false },
            { "UseLowPolyAsHighPoly", true }, { "ResultType", 0 } });
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.result->format(), Image::RGBA32F);
    const float open[3] = { 0.5f, 0.5f, 1.f };
    // The mean direction (0.537, 0, 0.844) encoded as 0.5 * n + 0.5. Red above 0.5 means a tilt
    // towards +x, away from the wall at x = 0.
    const float foot[3] = { 0.7685f, 0.5f, 0.9218f };
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(texel(b.result, 200, 56, c), open[c], 0.02f) << c;
        EXPECT_NEAR(texel(b.result, 0, 128, c), foot[c], 0.03f) << c;
    }
}

// World-space normals of a UV sphere of 32 x 16 from one of 512 x 256 and radius 1.01: each texel's low-poly point
// and normal found in the UV layout, its ray cast against the true sphere, and the radial direction there.
TEST(DetailBake, WorldNormalsOfASpherePair)
{
    REQUIRE_GL();
    const std::shared_ptr<UvSphere> coarse = uvSphere(32, 16);
    const std::shared_ptr<UvSphere> fine = uvSphere(512, 256, 1.01f);
    // Copies the arrays into a MeshData because meshFrom() ties their lifetime to one. Tangents
    // and colours stay empty, so the bake below asks for world-space normals.
    const auto sphereScene = [](const std::shared_ptr<UvSphere>& sphere, const std::string& name) {
        auto data = std::make_shared<MeshData>();
        data->positions = sphere->positions;
        data->normals = sphere->normals;
        data->uvs = sphere->uvs;
        data->indices = sphere->indices;
        return sceneOf(meshFrom(data, name));
    };
    const Scene low = sphereScene(coarse, "low");
    const Scene high = sphereScene(fine, "high");
    const int size = 64;
    const float reach = 0.05f;
    FakeBakingContext context;
    const Bake b = bake(context, "GLMapBakerManager.NormalFromDetail", low, high, { size, size },
        { { "ResultType", 0 }, { "MaxHeight", reach }, { "MaxDepth", reach }, { "RelativeScale", false } });
    ASSERT_TRUE(b.ok);
    double worst = 0;
    // Eight texel rows at the top and bottom are left out. They cover two of the sixteen cell rows
    // at each pole, where the cells of a UV sphere shrink to slivers.
    for (int y = 8; y < size - 8; y += 3)
        for (int x = 0; x < size; x += 3) {
            const double u = (x + 0.5) / size, v = 1 - (y + 0.5) / size;
            const int i = int(u * 32), j = int(v * 16);
            // The position within the cell. A cell is 2 x 4 texels, so a is 0.25 or 0.75 and c is
            // 0.125, 0.375, 0.625 or 0.875: no texel centre falls on the diagonal, and the choice
            // of triangle below is never a tie.
            const double a = u * 32 - i, c = v * 16 - j;
            // The cell's corners (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1), cut along its diagonal.
            const std::uint32_t k00 = std::uint32_t(j * 33 + i), k10 = k00 + 1, k11 = k00 + 34, k01 = k00 + 33;
            std::uint32_t t[3];
            double w[3];
            // Barycentric weights within the half that holds the point; they add up to 1. Texel
            // (3, 8) has a = 0.75 and c = 0.875, so it takes the second triangle with weights
            // 0.125, 0.75 and 0.125.
            if (a >= c) {
                t[0] = k00, t[1] = k10, t[2] = k11;
                w[0] = 1 - a, w[1] = a - c, w[2] = c;
            } else {
                t[0] = k00, t[1] = k11, t[2] = k01;
                w[0] = 1 - c, w[1] = a, w[2] = c - a;
            }
            double p[3] = { 0, 0, 0 }, n[3] = { 0, 0, 0 };
            for (int k = 0; k < 3; ++k)
                for (int e = 0; e < 3; ++e) {
                    p[e] += w[k] * coarse->positions[3 * t[k] + std::uint32_t(e)];
                    n[e] += w[k] * coarse->normals[3 * t[k] + std::uint32_t(e)];
                }
            // A blend of unit normals is shorter than 1. The root below assumes unit length, so
            // the normal is scaled back first.
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            for (double& e : n)
                e /= length;
            // |p + s n| = 1.01 for the outer root s.
            const double pn = p[0] * n[0] + p[1] * n[1] + p[2] * n[2];
            const double pp = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
            // Squaring gives s * s + 2 * pn * s + pp - 1.01 * 1.01 = 0. For a point inside the
            // sphere the last terms are negative, so the two roots have opposite signs and the
            // plus sign picks the hit in front, along the normal.
            const double s = -pn + std::sqrt(pn * pn - (pp - 1.01 * 1.01));
            double h[3];
            for (int e = 0; e < 3; ++e)
                h[e] = (p[e] + s * n[e]) / 1.01;
            for (int e = 0; e < 3; ++e) {
                // Undoes the 0.5 * n + 0.5 encoding, so the tolerance of 0.002 applies to the
                // normal itself.
                const double got = 2.0 * texel(b.result, x, y, e) - 1.0;
                worst = std::max(worst, std::fabs(got - h[e]));
                EXPECT_NEAR(got, h[e], 2e-3) << x << ", " << y << " channel " << e;
            }
        }
    // Puts the largest deviation in the test report, which shows how much of the tolerance is used
    // up.
    RecordProperty("worst", std::to_string(worst));
}

TEST(DetailBake, CurvatureOfASphereAndAPlane)
{
    REQUIRE_GL();
    const std::shared_ptr<UvSphere> lowSphere = uvSphere(32, 16);
    auto lowData = std::make_shared<MeshData>();
    lowData->positions = lowSphere->positions;
    lowData->normals = lowSphere->normals;
    lowData->uvs = lowSphere->uvs;
    lowData->indices = lowSphere->indices;
    const Scene low = sceneOf(meshFrom(lowData, "sphere"));
    const IndexedMesh fine = subdividedSphere(32);
    auto highData = std::make_shared<MeshData>();
    for (std::uint32_t v = 0; v < fine.vertexCount(); ++v)
        for (int c = 0; c < 3; ++c) {
            // These positions are stored four floats a vertex, of which three are copied. On a
            // unit sphere the position is also the normal, so one number serves as both, scaled by
            // 1.01 for the position.
            const float n = fine.positions[4 * v + std::uint32_t(c)];
            highData->positions.push_back(1.01f * n);
            highData->normals.push_back(n);
        }
    highData->indices = fine.faces;
    const Scene high = sceneOf(meshFrom(highData, "fine"));
    // The range must not be measured here: scaling by the largest magnitude would turn a constant
    // positive curvature into 1 whatever its size.
    const QVariantMap parameters { { "SoftSaturate", true }, { "MaximizeRange", false }, { "MaxHeight", 0.05 },
        { "MaxDepth", 0.05 }, { "RelativeScale", false } };
    FakeBakingContext context;
    const Bake b = bake(context, "GLMapBakerManager.CurvatureFromDetail", low, high, { 64, 64 }, parameters);
    ASSERT_TRUE(b.ok);
    ASSERT_EQ(b.result->format(), Image::LUM32F);
    // A sphere of radius 1.01 has a curvature of 1 / 1.01 in both directions, 1.98 in sum. Soft
    // saturation takes its tanh, 0.963, and the fixed range -1..1 maps that to 0.981.
    const float expected = 0.5f + 0.5f * std::tanh(2.f / 1.01f);
    for (int y = 20; y < 44; y += 3)
        for (int x = 0; x < 64; x += 5)
            EXPECT_NEAR(texel(b.result, x, y), expected, 0.01f) << x << ", " << y;

    // Zero curvature must land on the middle, 0.5. Both scenes are temporaries, which live until
    // the whole call has returned, so the bake may use them.
    const Bake flat = bake(context, "GLMapBakerManager.CurvatureFromDetail", lowPlane(),
        sceneOf(quadMesh({ { -0.1f, 1.1f, -0.1f, 1.1f, 0.002f } }, "flat")), { 32, 32 }, parameters);
    ASSERT_TRUE(flat.ok);
    EXPECT_NEAR(texel(flat.result, 16, 16), 0.5f, 1e-4f);
}

TEST(DetailBake, FailuresAndCancellation)
{
    REQUIRE_GL();
    const Scene low = lowPlane();
    const Scene high = highSteps();
    {
        // The capture and the context belong to this block, so the list holds the messages of this
        // bake alone and can be compared as a whole.
        LogCapture log;
        FakeBakingContext context;
        const Bake b = bake(
            context, "GLMapBakerManager.TextureFromDetail", low, high, { 32, 32 }, { { "TextureFileName", "none" } });
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(log.lines,
            QStringList { "2||Baking failed (Transferred Texture from Mesh)\ndetail texture loading failed" });
    }
    {
        // High-poly meshes without normals cannot be baked, except for material colours.
        const Scene bare = sceneOf(quadMesh({ { -0.1f, 1.1f, -0.1f, 1.1f, 0.005f } }, "bare", false));
        LogCapture log;
        FakeBakingContext context;
        const Bake b = bake(context, "GLMapBakerManager.NormalFromDetail", low, bare, { 32, 32 }, {});
        EXPECT_TRUE(b.ok);
        // The bake counts as successful, but the map is 8 x 8 instead of the 32 x 32 asked for;
        // the size and the logged message are what tell a caller that nothing was baked.
        EXPECT_EQ(b.result->size(), QSize(8, 8));
        ASSERT_FALSE(log.lines.isEmpty());
        EXPECT_EQ(log.lines.last(),
            "1||Not enough data in the high poly to use selected baker. Baking has been canceled.");
        // The same bare mesh with ColorSource 1 bakes at full size, which shows that the demand
        // for normals depends on the baker's settings and not on the mesh alone.
        const Bake material = bake(context, "GLMapBakerManager.ColorFromDetail", low, bare, { 32, 32 },
            { { "ColorSource", 1 }, { "MaxHeight", 0.01 }, { "MaxDepth", 0.01 }, { "RelativeScale", false } });
        EXPECT_TRUE(material.ok);
        EXPECT_EQ(material.result->size(), QSize(32, 32));
    }
    {
        // 256 x 256 at 8 x 8 samples is 16 tiles of 64 x 64 texels; a cancel after the first leaves the raw map.
        RecordingContext context;
        context.cancelAfter = 1;
        const Bake b = bake(context, "GLMapBakerManager.HeightFromDetail", low, high, { 256, 256 },
            { { "SubSampling", 3 }, { "MaxHeight", 0.01 }, { "MaxDepth", 0.01 }, { "RelativeScale", false } });
        EXPECT_FALSE(b.ok);
        EXPECT_EQ(context.tiles, 1);
        // The map is allocated at full size from the start and is still RGBA32F, where a finished
        // height map is LUM32F: the final steps are not run after a cancel.
        ASSERT_EQ(b.result->size(), QSize(256, 256));
        EXPECT_EQ(b.result->format(), Image::RGBA32F);
        // Texel (10, 10) lies in the first 64 x 64 tile and holds the raw height of the left step;
        // normalised over the reach of 0.01 it would read 0.75. Texel (200, 200) belongs to a tile
        // that was not reached.
        EXPECT_NEAR(texel(b.result, 10, 10), 0.005f, 1e-5f) << "the first tile is baked, not normalised";
        EXPECT_EQ(texel(b.result, 200, 200, 3), 0.f) << "the rest is zero";
    }
}

// Needs no OpenGL, since the mask is worked out from the kind and the properties alone.
TEST(DetailBake, RequiredHighPolyAttributes)
{
    struct Row
    {
        DetailMapKind kind;
        bool normalMap;
        int resultType;
        std::uint32_t mask;
    };
    // The bits of 3 are in all the masks. Colour adds 32 and a texture adds 16, giving 19; a
    // normal map with ResultType 1 adds 12 more, giving 31. The fourth row shows that ResultType
    // has no effect when the texture is not a normal map.
    const Row rows[] = { { DetailMapKind::Color, false, 0, 35 }, { DetailMapKind::Texture, true, 1, 31 },
        { DetailMapKind::Texture, true, 0, 19 }, { DetailMapKind::Texture, false, 1, 19 },
        { DetailMapKind::Height, false, 0, 3 }, { DetailMapKind::AmbientOcclusion, false, 0, 3 } };
    for (const Row& row : rows) {
        DetailMapBaker baker(std::int32_t(row.kind));
        baker.initProperties();
        baker.properties()->setValue("NormalMap", row.normalMap);
        baker.properties()->setValue("ResultType", row.resultType);
        EXPECT_EQ(baker.requiredHighPolyAttributes(), row.mask) << int(row.kind);
    }
}

} // namespace
} // namespace Qvx::test
