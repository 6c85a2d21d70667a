/*
 * Checks the ray tracing that bakes a map tile in strips, against an independent ray caster and
 * against values worked out by hand. The main test builds small position, direction and id maps,
 * bakes them through raytraceTile and again one strip at a time, then passes inputs and results to
 * an oracle script as JSON. A RaytraceContext ties maps, output and scene together, and
 * stripStartRows has to fill its stripHeight before a trace. The other tests cover strip layout,
 * texel finishing, strips without work, hit interpolation and progress, the last with a semaphore
 * that holds hits back until a first report.
 */
#include "baking/src/AbstractBakingContext.h"
#include "baking/src/HitAttributes.h"
#include "baking/src/MaskTraits.h"
#include "baking/src/RayScene.h"
#include "baking/src/RaytraceTile.h"
#include "baking/tests/support/BakeMeshes.h"
#include "baking/tests/support/Oracle.h"
#include "testsupport/src/GlTestContext.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;
using Surfaces::Surface;

// Reduces like the height, thickness and curvature kinds: every hit adds its far distance to red and 1 to
// green, so a finished texel holds the mean distance of its sub-samples.
struct HitDistanceTraits
{
    static constexpr TexelRule rule = TexelRule::Average;
    // Makes each strip return a range that the caller merges, which bakeCase compares between the
    // parallel and the serial run.
    static constexpr bool reducesMinMax = true;
    void accumulateHit(const RaytraceContext&, const BakeRay& ray, float* texel) const
    {
        texel[0] += ray.tfar();
        texel[1] += 1.f;
    }
};

// Fills all four channels, so in a position map the fill also sets w: 0 marks every sample as
// uncovered. Writing through row(y) keeps this right whatever the pitch.
QSharedPointer<Surface> rgba32f(int width, int height, float fill)
{
    auto surface
        = QSharedPointer<Surface>::create(Surface::allocate(Image::SurfaceDescriptor(width, height, Image::RGBA32F)));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < 4 * width; ++x)
            reinterpret_cast<float*>(surface->row(y))[x] = fill;
    return surface;
}

// Raw bytes rather than printed numbers, so the oracle starts from exactly the same floats, down
// to the sign of a zero.
QString hexOf(const void* data, std::size_t bytes)
{
    return QString::fromLatin1(QByteArray(static_cast<const char*>(data), int(bytes)).toHex());
}

enum class Ids
{
    None,
    Halves
};
// EveryFifth counts samples in row-major order over the whole map, so the gaps shift from row to
// row unless the map width is a multiple of 5.
enum class Gaps
{
    None,
    EveryFifth
};

// Width and height count output texels. With s sub-samples along each side, the sample maps are
// width * s by height * s, so 8 x 4 with s = 2 traces 16 x 8 samples.
struct RayCase
{
    const char* name;
    const char* mesh;
    int width;
    int height;
    int s;
    float front;
    float rear;
    bool ignoreBackface;
    Ids ids;
    Gaps gaps;
    bool mask;
    // Scales the z component before it is encoded, so a value other than 1 gives the trace
    // directions that are not unit length.
    float directionLength = 1.f;
};

// A tile of the case's sample maps over the unit square at z = 0 looking up (+z), baked into a larger output
// prefilled with 7 at texel (4, 2), in parallel and then serially; returns the oracle's description.
QJsonObject bakeCase(const RayCase& c, const RayScene& scene)
{
    SCOPED_TRACE(c.name);
    const int sw = c.width * c.s;
    const int sh = c.height * c.s;
    RaytraceContext context;
    context.positionMap = rgba32f(sw, sh, 0.f);
    context.directionMap = rgba32f(sw, sh, 0.f);
    // Without ids the map pointer stays null, and the fill loop below tests that pointer instead
    // of the case.
    if (c.ids == Ids::Halves)
        context.meshIdMap
            = QSharedPointer<Surface>::create(Surface::allocate(Image::SurfaceDescriptor(sw, sh, Image::RGBA8)));
    for (int j = 0; j < sh; ++j)
        for (int i = 0; i < sw; ++i) {
            // Off the fixtures' grid lines, so no ray grazes an edge shared by two triangles.
            const float x = (float(i) + 0.5f) / float(sw) + 0.000123f;
            const float y = (float(j) + 0.5f) / float(sh) + 0.000371f;
            const bool gap = c.gaps == Gaps::EveryFifth && (j * sw + i) % 5 == 0;
            float* p = reinterpret_cast<float*>(context.positionMap->row(j)) + 4 * i;
            p[0] = x;
            p[1] = y;
            p[2] = 0.f;
            // Odd columns get a negative zero, since both zeros compare equal and both have to
            // count as uncovered.
            p[3] = gap ? (i % 2 ? -0.f : 0.f) : 1.f;
            float* d = reinterpret_cast<float*>(context.directionMap->row(j)) + 4 * i;
            // Directions are stored as 0.5 * d + 0.5, so 0.5 stands for 0. A length of 1 gives z =
            // 1, and a length of 1.5 gives 1.25, which a float map can hold although it is above
            // 1.
            d[0] = 0.5f;
            d[1] = 0.5f;
            d[2] = 0.5f * c.directionLength + 0.5f;
            if (context.meshIdMap) {
                const std::int32_t id = x < 0.5f ? 0 : 1;
                // The id takes up the four bytes of one RGBA8 texel as a whole 32-bit integer, not
                // as four colour values.
                std::memcpy(context.meshIdMap->row(j) + 4 * i, &id, 4);
            }
        }
    // Leaves a border around the tile at (4, 2): four texels on the left, two on the right, two
    // rows before it and one after, so a write past any side shows up.
    const int outputWidth = c.width + 6;
    const int outputHeight = c.height + 3;
    context.output = rgba32f(outputWidth, outputHeight, 7.f);
    context.scene = &scene;
    context.outputSize[0] = outputWidth;
    context.outputSize[1] = outputHeight;
    context.sampleWidth = sw;
    context.subSampling = c.s;
    context.frontalDistance = c.front;
    context.rearDistance = c.rear;
    context.ignoreBackface = c.ignoreBackface;
    // Also sets context.stripHeight, which the strips read, so this has to come before the first
    // trace.
    const std::vector<std::int32_t> rows = stripStartRows(sh, &context.stripHeight);
    // A byte offset: two full output rows, then four texels of 16 bytes each.
    const std::int64_t tileOffset = 2 * context.output->pitch() + 4 * 16;

    // These match the start values of a default MinMaxPair, so the serial range further down can
    // be compared exactly. FLT_MIN is the smallest positive normal float, not the most negative
    // one.
    float minimum = FLT_MAX;
    float maximum = FLT_MIN;
    const TileProgress progress;
    if (c.mask)
        raytraceTile(context, tileOffset, rows, progress, &minimum, &maximum, MaskTraits());
    else
        raytraceTile(context, tileOffset, rows, progress, &minimum, &maximum, HitDistanceTraits());
    if (c.mask) {
        EXPECT_EQ(minimum, FLT_MAX) << "a plain kind leaves the running range";
        EXPECT_EQ(maximum, FLT_MIN);
    }

    // Outside the tile nothing moved; inside every texel was written.
    const Surface& out = *context.output;
    for (int y = 0; y < outputHeight; ++y)
        for (int x = 0; x < outputWidth; ++x) {
            const bool inside = x >= 4 && x < 4 + c.width && y >= 2 && y < 2 + c.height;
            const float* texel = reinterpret_cast<const float*>(out.row(y)) + 4 * x;
            // Alpha serves as the marker, because a finished texel ends with alpha 0 or 1 and so
            // differs from the prefilled 7. The test goes on after a failure and lists each wrong
            // texel.
            if (inside != (texel[3] != 7.f))
                ADD_FAILURE() << "texel (" << x << ", " << y << ") " << (inside ? "not written" : "written");
        }

    // The same strips one after the other give the same bytes.
    RaytraceContext serial = context;
    // The copied context shares the input maps with the first one through their pointers. It needs
    // an output of its own, or the serial run would overwrite the result it is compared with.
    serial.output = rgba32f(outputWidth, outputHeight, 7.f);
    MinMaxPair serialRange;
    for (std::int32_t row : rows) {
        if (c.mask)
            RaytraceStrip<MaskTraits> { serial, tileOffset, MaskTraits() }(row);
        else
            reduceMinMax(
                serialRange, RaytraceStrip<HitDistanceTraits> { serial, tileOffset, HitDistanceTraits() }(row));
    }
    // Covers the border as well as the tile, and compares bits rather than values, so even 0 and
    // -0 would count as different.
    EXPECT_EQ(std::memcmp(serial.output->data(), out.data(), std::size_t(out.pitch() * outputHeight)), 0)
        << "parallel strips differ from serial ones";
    if (!c.mask) {
        // Exact equality is fair here, since a minimum and a maximum do not depend on the order in
        // which strips finish.
        EXPECT_EQ(serialRange.min, minimum);
        EXPECT_EQ(serialRange.max, maximum);
    }

    // Only the tile goes to the oracle: the border is cut off by starting at row 2, texel 4, and
    // taking width * 16 bytes per row.
    QByteArray texels;
    for (int y = 0; y < c.height; ++y)
        texels.append(reinterpret_cast<const char*>(out.row(2 + y) + 4 * 16), c.width * 16);
    QJsonObject described;
    described["name"] = c.name;
    described["mesh"] = bakeMeshFolder() + "/" + c.mesh;
    // Ids 0 and 1 are the same two values that the Halves map writes, so the oracle can match
    // samples to objects.
    described["objectIds"] = QString::fromLatin1(c.mesh) == "overlap.obj" ? QJsonArray { 0, 1 } : QJsonArray { 0 };
    described["texelWidth"] = c.width;
    described["texelHeight"] = c.height;
    described["subSampling"] = c.s;
    described["front"] = double(c.front);
    described["rear"] = double(c.rear);
    described["ignoreBackface"] = c.ignoreBackface;
    described["trait"] = c.mask ? "mask" : "distance";
    // Reads the map as one block of 16 bytes per sample, which relies on rows that follow each
    // other without padding.
    described["positions"] = hexOf(context.positionMap->data(), std::size_t(sw) * sh * 16);
    described["directions"] = hexOf(context.directionMap->data(), std::size_t(sw) * sh * 16);
    if (context.meshIdMap)
        described["meshIds"] = hexOf(context.meshIdMap->data(), std::size_t(sw) * sh * 4);
    described["texels"] = QString::fromLatin1(texels.toHex());
    // For mask cases these are still the start values, because the mask leaves the range alone.
    described["minimum"] = double(minimum);
    described["maximum"] = double(maximum);
    return described;
}

TEST(RaytraceStrips, TexelsMatchAnIndependentRayCaster)
{
    const QString folder = bakeMeshFolder();
    ASSERT_FALSE(folder.isEmpty());
    // The fixtures as Assimp's own command-line tool reads them.
    for (const auto& [file, faces] : std::vector<std::pair<QString, QString>> {
             { "plane.obj", "Faces:              2" }, { "heightfield.obj", "Faces:              32768" },
             { "backwards.obj", "Faces:              4" }, { "overlap.obj", "Faces:              4" } }) {
        QProcess info;
        info.start("assimp", { "info", folder + "/" + file });
        // Returns false on a timeout and also when the program cannot be started, so the test
        // stops here if the tool is not installed.
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_TRUE(info.readAllStandardOutput().contains(faces.toLatin1())) << file.toStdString();
    }

    // Several neighbours differ in one field, so a mismatch points at one rule: the two
    // backwards.obj rows change only ignoreBackface, and the first two overlap.obj rows change
    // only the ids.
    const std::vector<RayCase> cases {
        { "height field", "heightfield.obj", 16, 16, 1, 0.1f, 0.1f, true, Ids::None, Gaps::None, false },
        { "mask s = 1", "heightfield.obj", 8, 8, 1, 0.1f, 0.1f, true, Ids::None, Gaps::None, true },
        { "mask s = 2", "heightfield.obj", 8, 8, 2, 0.1f, 0.1f, true, Ids::None, Gaps::None, true },
        { "mask s = 4", "heightfield.obj", 8, 8, 4, 0.1f, 0.1f, true, Ids::None, Gaps::None, true },
        { "mask s = 8", "heightfield.obj", 4, 4, 8, 0.1f, 0.1f, true, Ids::None, Gaps::None, true },
        { "back faces dropped", "backwards.obj", 8, 8, 1, 0.1f, 0.1f, true, Ids::None, Gaps::None, false },
        { "back faces kept", "backwards.obj", 8, 8, 1, 0.1f, 0.1f, false, Ids::None, Gaps::None, false },
        { "mesh ids matched", "overlap.obj", 8, 4, 2, 0.1f, 0.1f, true, Ids::Halves, Gaps::None, false },
        { "mesh ids ignored", "overlap.obj", 8, 4, 2, 0.1f, 0.1f, true, Ids::None, Gaps::None, false },
        { "uncovered samples cast no ray", "plane.obj", 8, 8, 2, 0.1f, 0.1f, true, Ids::None, Gaps::EveryFifth, false },
        { "uncovered samples in the mask", "plane.obj", 8, 8, 2, 0.1f, 0.1f, true, Ids::None, Gaps::EveryFifth, true },
        { "output height 1, s = 8", "plane.obj", 4, 1, 8, 0.1f, 0.1f, true, Ids::None, Gaps::None, true },
        { "directions longer than 1", "heightfield.obj", 8, 8, 1, 0.1f, 0.1f, true, Ids::None, Gaps::None, false,
            1.5f },
        { "a rear distance too short", "heightfield.obj", 8, 8, 1, 0.1f, 0.01f, true, Ids::None, Gaps::None, false },
        // A cage's distances: every accepted hit counts however far behind.
        { "an unbounded rear distance", "overlap.obj", 8, 4, 1, 1.f, FLT_MAX, true, Ids::None, Gaps::None, false },
    };
    QJsonArray described;
    for (const RayCase& c : cases) {
        // The context keeps a plain pointer to the scene, so the scene has to live until bakeCase
        // returns.
        const std::unique_ptr<RayScene> rays = loadRayScene(c.mesh);
        ASSERT_NE(rays, nullptr) << c.mesh;
        described.append(bakeCase(c, *rays));
    }

    // One call for all cases, made after the loop so that the script runs on the complete list.
    expectOracleAgrees("ray_oracle.py", described);
}

TEST(RaytraceStrips, StripLayoutAndTexelRules)
{
    std::int32_t stripHeight = 0;
    // Strips are 16 rows high when there are enough rows. With 8 rows the height shrinks to 8,
    // while 512 rows give 512 / 16 = 32 strips, the last starting at 31 * 16 = 496.
    EXPECT_EQ(stripStartRows(8, &stripHeight), std::vector<std::int32_t> { 0 }) << "height 1, s = 8: one strip";
    EXPECT_EQ(stripHeight, 8);
    EXPECT_EQ(stripStartRows(512, &stripHeight).size(), 32u);
    EXPECT_EQ(stripStartRows(512, &stripHeight)[31], 496);

    float texel[4] = { 3.f, 6.f, 9.f, 5.f };
    // Three hits where four were expected: the sums are thrown away and alpha becomes 0 instead of
    // averaging the hits that exist.
    finishTexel(3, 4, texel);
    EXPECT_EQ(texel[0], 0.f) << "one sub-sample missed";
    EXPECT_EQ(texel[3], 0.f);
    float full[4] = { 2.f, 4.f, 6.f, 0.f };
    // With all four present, red is 2 / 4 = 0.5 and alpha becomes 1.
    finishTexel(4, 4, full);
    EXPECT_EQ(full[0], 0.5f);
    EXPECT_EQ(full[3], 1.f);
    float direction[4] = { 0.f, 0.f, 6.f, 0.f };
    // The summed direction (0, 0, 6) is brought to length 1 and then encoded, so z is 0.5 * 1 +
    // 0.5 = 1 and a zero component becomes 0.5.
    finishDirectionTexel(2, direction);
    EXPECT_EQ(direction[2], 1.f);
    EXPECT_EQ(direction[0], 0.5f);
    float tiny[4] = { 1e-5f, 0.f, 0.f, 0.f };
    finishDirectionTexel(1, tiny);
    EXPECT_EQ(tiny[3], 0.f) << "too short to have a direction";

    MinMaxPair range;
    EXPECT_EQ(range.min, FLT_MAX);
    EXPECT_EQ(range.max, FLT_MIN);
    reduceMinMax(range, MinMaxPair { -2.f, -1.f });
    EXPECT_EQ(range.min, -2.f);
    EXPECT_EQ(range.max, FLT_MIN) << "all negative values keep the smallest positive maximum";
}

TEST(RaytraceStrips, StripsWithoutWork)
{
    const std::unique_ptr<RayScene> rays = loadRayScene("plane.obj");
    ASSERT_NE(rays, nullptr);
    RaytraceContext context;
    // Every sample outside the low-poly layout (w = 0).
    context.positionMap = rgba32f(32, 32, 0.f);
    context.directionMap = rgba32f(32, 32, 0.5f);
    context.output = rgba32f(4, 4, 7.f);
    context.scene = rays.get();
    context.sampleWidth = 32;
    // 16 sample rows at 8 sub-samples make two texel rows, so the strip starting at 0 writes
    // output rows 0 and 1 and leaves rows 2 and 3.
    context.stripHeight = 16;
    context.subSampling = 8;
    context.frontalDistance = 0.1f;
    context.rearDistance = 0.1f;
    // The zeros pull the minimum down from FLT_MAX but cannot raise the maximum, because 0 is
    // below FLT_MIN.
    const MinMaxPair unfinished = RaytraceStrip<HitDistanceTraits> { context, 0, HitDistanceTraits() }(0);
    EXPECT_EQ(unfinished.min, 0.f) << "unfinished texels take part as 0";
    EXPECT_EQ(unfinished.max, FLT_MIN);
    EXPECT_EQ(reinterpret_cast<const float*>(context.output->row(1))[3], 0.f);
    RaytraceStrip<MaskTraits> { context, 0, MaskTraits() }(0);
    EXPECT_EQ(reinterpret_cast<const float*>(context.output->row(0))[3], 1.f) << "an empty mask texel is opaque";
    EXPECT_EQ(reinterpret_cast<const float*>(context.output->row(0))[0], 0.f);

    // More sub-samples than strip rows: no texel row, nothing written, the default range.
    context.output = rgba32f(4, 4, 7.f);
    // 16 rows / 32 sub-samples is 0 in integer division.
    context.subSampling = 32;
    const MinMaxPair none = RaytraceStrip<HitDistanceTraits> { context, 0, HitDistanceTraits() }(0);
    EXPECT_EQ(none.min, FLT_MAX);
    EXPECT_EQ(none.max, FLT_MIN);
    EXPECT_EQ(reinterpret_cast<const float*>(context.output->row(0))[0], 7.f);
}

TEST(RaytraceStrips, HitAttributesFollowTheBarycentricRule)
{
    // Three vertices with a normal each (stride 4: x, y, z, unused) and the triangle (2, 0, 1).
    const float normals[] = { 1, 0, 0, 9, 0, 1, 0, 9, 0, 0, 1, 9 };
    // The first triangle is a decoy: vertex 7 would start at float 28 of a 12-float array, so the
    // lookup has to start at index 3 * primID = 3.
    const std::uint32_t triangles[] = { 7, 7, 7, 2, 0, 1 };
    BakeRay hit;
    const float origin[3] = { 0.f, 0.f, 2.f };
    const float down[3] = { 0.f, 0.f, -1.f };
    hit.reset(origin, down, 0.f, 5.f);
    // Filled in by hand as if the tracer had hit the second triangle at distance 1.5, so no scene
    // is needed.
    hit.rayHit.hit.primID = 1;
    hit.rayHit.ray.tfar = 1.5f;
    struct Row
    {
        float u;
        float v;
        std::array<float, 3> expected;
    };
    // The weights are 1 - u - v, u and v for the triangle's corners in order. For u = 0.25 and v =
    // 0.5, vertex 2 gets 0.25, vertex 0 gets 0.25 and vertex 1 gets 0.5, giving (0.25, 0.5, 0.25).
    for (const Row& row : std::vector<Row> { { 0.f, 0.f, { 0, 0, 1 } }, { 1.f, 0.f, { 1, 0, 0 } },
             { 0.f, 1.f, { 0, 1, 0 } }, { 0.25f, 0.5f, { 0.25f, 0.5f, 0.25f } } }) {
        hit.rayHit.hit.u = row.u;
        hit.rayHit.hit.v = row.v;
        EXPECT_EQ((interpolateAtHit<3>(normals, 4, triangles, hit)), row.expected) << row.u << ", " << row.v;
    }
    // The hit still has u and v from the last row, so the squared length is 0.0625 + 0.25 + 0.0625
    // = 0.375 and normalizing has real work to do.
    const std::array<float, 3> shorter = interpolateAtHit<3>(normals, 4, triangles, hit);
    const std::array<float, 3> unit = normalized(shorter);
    EXPECT_NEAR(unit[0] * unit[0] + unit[1] * unit[1] + unit[2] * unit[2], 1.f, 1e-6f);
    // Origin z 2 plus 1.5 along -z gives 0.5.
    EXPECT_EQ(rayPoint(hit), (std::array<float, 3> { 0.f, 0.f, 0.5f }));
}

// Holds every hit until the launch has reported once, so the first report sees no strip done.
struct HeldTraits
{
    static constexpr TexelRule rule = TexelRule::Coverage;
    static constexpr bool reducesMinMax = false;
    QSemaphore* gate = nullptr;
    void accumulateHit(const RaytraceContext&, const BakeRay&, float*) const
    {
        // Handing the permit straight back lets one release open the gate for all waiting threads
        // in turn. Without it a single hit would pass and the other strips would block for good.
        gate->acquire();
        gate->release();
    }
};

class ProgressContext : public AbstractBakingContext
{
public:
    QSemaphore* gate = nullptr;
    std::vector<float> reports;
    QThread* reportingThread = nullptr;
    std::string bitangentShaderCode() const override { return {}; }
    bool isCanceled() const override { return false; }
    bool tangentSpacePerFragment() const override { return false; }
    QSharedPointer<Surfaces::Surface> image(const QString&) override { return {}; }
    void tileBaked(const Surfaces::Surface&, int, int, bool) override { }
    void beginProgressStep(const QString&, float) override { }
    void endProgressStep() override { }
    // Appends without a lock, which holds as long as reports come from one thread, as the test
    // using it expects.
    void setProgress(float fraction) override
    {
        reports.push_back(fraction);
        reportingThread = QThread::currentThread();
        // One permit is enough, since accumulateHit returns it each time.
        if (reports.size() == 1)
            gate->release();
    }
    float setProgressStepEnd(float fraction) override { return fraction; }
};

// If the launch waited for its strips before reporting, this test would hang, because the strips
// in turn wait for the first report.
TEST(RaytraceStrips, TheLaunchReportsProgressFromItsOwnThread)
{
    const std::unique_ptr<RayScene> rays = loadRayScene("plane.obj");
    ASSERT_NE(rays, nullptr);
    RaytraceContext context;
    const int width = 4;
    const int height = 64;
    // The fill also makes w 0.25, so every sample counts as covered. After the loop each one sits
    // at (0.25, 0.25, 0) and looks straight up.
    context.positionMap = rgba32f(width, height, 0.25f);
    context.directionMap = rgba32f(width, height, 0.5f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            reinterpret_cast<float*>(context.positionMap->row(y))[4 * x + 2] = 0.f;
            reinterpret_cast<float*>(context.directionMap->row(y))[4 * x + 2] = 1.f;
        }
    context.output = rgba32f(width, height, 0.f);
    context.scene = rays.get();
    context.sampleWidth = width;
    context.frontalDistance = 0.1f;
    context.rearDistance = 0.1f;
    const std::vector<std::int32_t> rows = stripStartRows(height, &context.stripHeight);
    ASSERT_EQ(rows.size(), 4u);

    QSemaphore gate;
    ProgressContext baking;
    baking.gate = &gate;
    ProgressStep step(baking, QStringLiteral("Map computation"));
    const TileProgress progress { &step, 0.25f, 0.5f };
    // No range pointers are needed, as HeldTraits does not reduce a minimum and maximum.
    raytraceTile(context, 0, rows, progress, nullptr, nullptr, HeldTraits { &gate });

    ASSERT_FALSE(baking.reports.empty());
    // Worked through, 0.25 * 0.5 + 0.5 = 0.625, then 0.625 * 0.5 + 0.25 = 0.5625, then 0.5625 *
    // 0.6 + 0.4 = 0.7375.
    EXPECT_FLOAT_EQ(baking.reports.front(), (((1.f / 4.f) * 0.5f + 0.5f) * 0.5f + 0.25f) * 0.6f + 0.4f);
    EXPECT_EQ(baking.reportingThread, QThread::currentThread());
    // The upper limit works out as 1.125 * 0.5 + 0.25 = 0.8125, then 0.8125 * 0.6 + 0.4 = 0.8875,
    // plus a little room for rounding.
    for (float report : baking.reports)
        EXPECT_LE(report, ((1.f + 0.5f / 4.f) * 0.5f + 0.25f) * 0.6f + 0.4f + 1e-6f);
    EXPECT_EQ(reinterpret_cast<const float*>(context.output->row(63))[0], 1.f) << "every strip ran to its end";
}

} // namespace
} // namespace Qvx::test
