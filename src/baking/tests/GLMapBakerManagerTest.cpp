/*
 * Drives GLMapBakerManager with fake bakers and a fake context, so that registration, the handling
 * of each bake outcome and the passing on of arguments can be tested without rendering. The fakes
 * record what they receive and return small marked images that the tests recognise afterwards. The
 * manager is a singleton, so whatever a test registers stays there for the tests that follow in
 * the same process. The case without OpenGL 3.3 therefore runs in a child process, where the
 * registry starts afresh.
 */
#include "baking/src/GLMapBakerManager.h"

#include "baking/src/AbstractMapBakerFactory.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/BakingLogger.h"
#include "baking/src/DetailMapBaker.h"
#include "baking/src/LowPolyMapBaker.h"
#include "baking/src/Scene.h"
#include "baking/tests/support/ChildProcess.h"
#include "baking/tests/support/FakeBakingContext.h"
#include "baking/tests/support/LogCapture.h"
#include "engines/propertybrowser/src/QtVariantProperty.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <stdexcept>

namespace Qvx::test {
namespace {

using namespace Qvx::Baking;

// What a fake baker does when baked.
struct Behaviour
{
    bool available = true;
    // Null means that the bake succeeds; otherwise this is the text of the exception.
    const char* throwing = nullptr;
};

// The bake arguments a fake received, and the image it made.
struct Call
{
    // The starting values differ from those the driver test expects (1, 3 and false), so a bake
    // that was never called cannot pass for one that was.
    QSize size;
    int uvSet = -1;
    unsigned int dilation = 0;
    bool diffusion = true;
};

// Makes a 2 by 2 image with one byte per texel. Rows are filled one at a time, so padding between
// them does no harm.
SurfacePtr grey(std::uint8_t value)
{
    auto image = SurfacePtr::create(Surfaces::Surface::allocate(Image::SurfaceDescriptor(2, 2, Image::LUM8)));
    for (int y = 0; y < 2; ++y)
        std::memset(image->row(y), value, 2);
    return image;
}

// Stands in for a real low-poly baker. Its image is made in advance, so a test can tell by pointer
// whether the driver kept exactly that result.
class FakeLowPolyBaker : public LowPolyMapBaker
{
public:
    Behaviour behaviour;
    Call call;
    SurfacePtr made = grey(77);

    QString identifier() const override { return QStringLiteral("fake"); }
    QString label() const override { return QStringLiteral("Fake"); }
    QString description() const override { return QString(); }
    bool checkRequirements(QString* reason) const override
    {
        // The reason is optional for the caller, so it is written only when a string was passed.
        if (!behaviour.available && reason)
            *reason = QStringLiteral("No GPU here");
        return behaviour.available;
    }
    QSharedPointer<BakerProperties> createProperties() const override
    {
        return QSharedPointer<BakerProperties>::create();
    }
    QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext&, const Scene*, const QSize& size, int uvSet,
        unsigned int dilation, bool diffusion) override
    {
        // Throws before anything is recorded, so call keeps its starting values on this path.
        if (behaviour.throwing)
            throw std::runtime_error(behaviour.throwing);
        call = { size, uvSet, dilation, diffusion };
        return made;
    }
};

// Notes the scene pointers it is given without owning them. They are only compared, and its image
// of value 5 shows that this override was the routine that ran.
class FakeDetailBaker : public DetailMapBaker
{
public:
    const Scene* seenHigh = nullptr;
    const Scene* seenCage = nullptr;
    QSharedPointer<Surfaces::Surface> bake(AbstractBakingContext&, const Scene*, const Scene* high, const Scene* cage,
        const QSize&, int, unsigned int, bool) override
    {
        seenHigh = high;
        seenCage = cage;
        return grey(5);
    }
};

template <class Baker> class FakeFactory : public AbstractMapBakerFactory
{
public:
    // Hands over a new object that the caller owns; the tests put what createBaker() returns into
    // a unique_ptr.
    AbstractMapBaker* create() const override { return new Baker(); }
};

// Static storage that outlives every mesh, so the release callback passed to setAttribute() has
// nothing to do.
const float kUv[2] = { 0.f, 0.f };

Scene sceneWithUvSets(int count)
{
    SceneMesh mesh(1, "mesh");
    // Sets are numbered from 0, so a count of 1 gives set 0 only, and asking for set 1 must fail.
    for (int set = 0; set < count; ++set)
        mesh.setAttribute(uvSlot(set), kUv, 2, [] {});
    Scene scene;
    scene.addMesh(mesh);
    return scene;
}

// Recognises the map left behind when nothing was baked: 8 by 8, BGRA8, opaque black. Only the
// last texel is sampled, at row 7 and byte 7 * 4 = 28.
bool isBlackMap(const SurfacePtr& image)
{
    if (!image || image->size() != QSize(8, 8) || image->format() != Image::BGRA8)
        return false;
    std::uint32_t texel = 0;
    std::memcpy(&texel, image->row(7) + 28, 4);
    // On a little-endian machine the bytes are 0, 0, 0, 255: blue, green and red are zero and
    // alpha is full.
    return texel == 0xFF000000u;
}

TEST(GLMapBakerManager, RegistersTheDetailBakersInByteOrder)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    EXPECT_EQ(&manager, &GLMapBakerManager::instance());
    QList<QByteArray> ours;
    // Other tests register identifiers of their own in the same manager, so only those with its
    // prefix are compared.
    for (const QByteArray& id : manager.bakerIds())
        if (id.startsWith("GLMapBakerManager."))
            ours << id;
    // Byte order puts a name before any longer name that starts with it, as with Curvature and
    // CurvatureFromDetail, and NormalFromDetail before NormalWS because F sorts before W.
    const QList<QByteArray> expected { "GLMapBakerManager.AOFromDetail", "GLMapBakerManager.BentNormalsFromDetail",
        "GLMapBakerManager.ColorFromDetail", "GLMapBakerManager.Curvature", "GLMapBakerManager.CurvatureFromDetail",
        "GLMapBakerManager.HeightFromDetail", "GLMapBakerManager.MaskFromDetail", "GLMapBakerManager.NormalFromDetail",
        "GLMapBakerManager.NormalWS", "GLMapBakerManager.Position", "GLMapBakerManager.PositionFromDetail",
        "GLMapBakerManager.TextureFromDetail", "GLMapBakerManager.ThicknessFromDetail",
        "GLMapBakerManager.WorldDirection" };
    EXPECT_EQ(ours, expected);
    QList<QByteArray> sorted = manager.bakerIds();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(manager.bakerIds(), sorted);

    std::unique_ptr<AbstractMapBaker> ao(manager.createBaker("GLMapBakerManager.AOFromDetail"));
    ASSERT_NE(ao, nullptr);
    EXPECT_EQ(ao->identifier(), "aofrommesh");
    ASSERT_NE(ao->properties(), nullptr);
    EXPECT_EQ(ao->properties()->rootProperty()->propertyName(), "Ambient Occlusion Map from Mesh");
    // A QObject parent would delete the baker as well, in conflict with the unique_ptr above.
    EXPECT_EQ(ao->parent(), nullptr);
    // The dialog asks for bakers of a registry that may not hold them.
    EXPECT_EQ(manager.createBaker("GLMapBakerManager.Unknown"), nullptr);
}

// The first factory makes a detail baker and the second a low-poly one, so the identifier "fake"
// shows which of them survived. The entry remains registered after the test.
TEST(GLMapBakerManager, ARegistrationReplacesTheFactoryOfItsIdentifier)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    manager.registerFactory("Test.Replaced", QSharedPointer<FakeFactory<FakeDetailBaker>>::create());
    manager.registerFactory("Test.Replaced", QSharedPointer<FakeFactory<FakeLowPolyBaker>>::create());
    EXPECT_EQ(manager.bakerIds().count("Test.Replaced"), 1);
    std::unique_ptr<AbstractMapBaker> baker(manager.createBaker("Test.Replaced"));
    ASSERT_NE(baker, nullptr);
    EXPECT_EQ(baker->identifier(), "fake");
    // The factory merely constructs the baker, so the properties, titled with its label, must have
    // been set up by createBaker().
    EXPECT_EQ(baker->properties()->rootProperty()->propertyName(), "Fake");
}

// Sends one fake baker per row through bakeLowPoly() and checks the return value, the log and the
// image left in the baker.
TEST(GLMapBakerManager, TheDriverReportsEveryOutcome)
{
    struct Row
    {
        const char* what;
        Behaviour behaviour;
        int uvSetsInScene;
        int uvSet;
        bool canceled;
        bool result;
        QString log; // empty: nothing logged
    };
    // A failure returns false, logs one message and leaves the black map. Cancelling also returns
    // false, but logs nothing and keeps the baked image. The bytes c3 aa in the exception text are
    // one accented letter in UTF-8 and must reach the log as such.
    const std::vector<Row> rows {
        { "unavailable", { false, nullptr }, 2, 0, false, false, "2||Baker not available (Fake)\nNo GPU here" },
        { "missing UV set", {}, 1, 1, false, false, "2||Baking failed (Fake)\nUV set 1 doesn't exist" },
        { "baker throws", { true, "ERROR : mesh T\xc3\xaate" }, 2, 0, false, false,
            QString::fromUtf8("2||Baking failed (Fake)\nERROR : mesh T\xc3\xaate") },
        { "cancelled", {}, 2, 1, true, false, QString() },
        { "success", {}, 2, 1, false, true, QString() },
    };
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    for (const Row& row : rows) {
        LogCapture log;
        FakeLowPolyBaker baker;
        // Needed before properties() is dereferenced, since this baker is built directly and not
        // by createBaker().
        baker.initProperties();
        baker.behaviour = row.behaviour;
        BakerProperties& properties = *baker.properties();
        properties.setValue("AbstractMapBaker.UVSet", row.uvSet);
        // Sizes are stored as powers of two: 6 gives 64. 14 would give 16384, but the baker must
        // receive no more than 8192.
        properties.setValue("AbstractMapBaker.OutputSize", QSize(6, 14));
        properties.setValue("AbstractMapBaker.DilationWidth", 3);
        properties.setValue("AbstractMapBaker.ApplyDiffusion", false);
        FakeBakingContext context;
        context.canceled = row.canceled;
        const Scene scene = sceneWithUvSets(row.uvSetsInScene);
        EXPECT_EQ(manager.bakeLowPoly(&context, &baker, &scene), row.result) << row.what;
        EXPECT_EQ(log.lines, row.log.isEmpty() ? QStringList() : QStringList { row.log }) << row.what;
        // An empty log marks the cancelled and the successful row. Both ask for UV set 1, which is
        // why that number can be fixed below.
        if (row.log.isEmpty()) {
            EXPECT_EQ(baker.result(), baker.made) << row.what;
            EXPECT_EQ(baker.call.size, QSize(64, 8192)) << row.what;
            EXPECT_EQ(baker.call.uvSet, 1) << row.what;
            EXPECT_EQ(baker.call.dilation, 3u) << row.what;
            EXPECT_FALSE(baker.call.diffusion) << row.what;
        } else {
            // Even after a failure the baker holds an image, so a reader of result() does not meet
            // a null pointer.
            EXPECT_TRUE(isBlackMap(baker.result())) << row.what;
        }
    }
}

TEST(GLMapBakerManager, DetailBakesReachTheBakersOwnRoutine)
{
    GLMapBakerManager& manager = GLMapBakerManager::instance();
    FakeBakingContext context;
    const Scene low = sceneWithUvSets(1);
    const Scene high;
    FakeDetailBaker fake;
    fake.initProperties();
    // The missing cage is passed on as null, which the fake records.
    EXPECT_TRUE(manager.bakeDetail(&context, &fake, &low, &high, nullptr));
    EXPECT_EQ(fake.seenHigh, &high);
    EXPECT_EQ(fake.seenCage, nullptr);
    ASSERT_NE(fake.result(), nullptr);
    EXPECT_EQ(fake.result()->row(0)[0], 5);

    // A real detail baker over a high-poly scene without normals says so and leaves the black map.
    if (manager.bakerIds().isEmpty())
        GTEST_SKIP() << "no OpenGL 3.3";
    LogCapture log;
    std::unique_ptr<AbstractMapBaker> height(manager.createBaker("GLMapBakerManager.HeightFromDetail"));
    // createBaker() returns the general type, while bakeDetail() needs a DetailMapBaker; the cast
    // gives null for any other kind of baker.
    auto* detail = qobject_cast<DetailMapBaker*>(height.get());
    ASSERT_NE(detail, nullptr);
    // Too little data in the high-poly scene is not reported as a failure: the call returns true,
    // and only the log line and the black map tell that nothing was baked.
    EXPECT_TRUE(manager.bakeDetail(&context, detail, &low, &high, nullptr));
    EXPECT_EQ(log.lines,
        QStringList { "1||Not enough data in the high poly to use selected baker. Baking has been canceled." });
    EXPECT_TRUE(isBlackMap(detail->result()));
}

// Run by the next test in a child process whose Mesa offers OpenGL 3.0 only.
TEST(GLMapBakerManager, ChildListsItsBakers)
{
    // In a normal run the variable is not set and the test skips itself; the parent test below
    // names it when it starts the child.
    if (qEnvironmentVariableIsEmpty("LIMNEX_BAKING_MANAGER_CHILD"))
        GTEST_SKIP() << "run by WithoutOpenGl33TheRegistryStaysEmpty";
    std::printf("bakers=%d\n", int(GLMapBakerManager::instance().bakerIds().size()));
    // A second initialisation must not add bakers either, hence the count before and after.
    GLMapBakerManager::instance().initialize();
    std::printf("again=%d\n", int(GLMapBakerManager::instance().bakerIds().size()));
}

// The manager is created once per process, so a lower OpenGL version has to be in force before its
// first use. The test name given here must match the child test exactly, and both counts must
// appear on consecutive lines.
TEST(GLMapBakerManager, WithoutOpenGl33TheRegistryStaysEmpty)
{
    const QString output = runUnderOpenGl30("GLMapBakerManager.ChildListsItsBakers", "LIMNEX_BAKING_MANAGER_CHILD");
    EXPECT_TRUE(output.contains("bakers=0\nagain=0\n")) << output.toStdString();
}

} // namespace
} // namespace Qvx::test
