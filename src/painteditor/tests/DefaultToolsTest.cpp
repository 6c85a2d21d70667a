// The default resources of the tool selector and the new actions of each tool type.

#include "PaintEditorTestSupport.h"
#include "archive/src/AbstractArchive.h"
#include "archive/src/ArchiveSchemes.h"
#include "data/src/DataContext.h"
#include "paintdata/src/PaintDataClasses.h"
#include "painteditor/src/DefaultToolActions.h"
#include "painteditor/src/DefaultToolResources.h"
#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceMetaData.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourcesManager.h"

#include <QReadWriteLock>

namespace Qvx::test {
namespace {

// Stands in for a particle effect until the particle service makes real ones.
class FakeEffect : public AbstractResource
{
public:
    // The url is a fixed string with no file behind it. That works because doLoad does nothing, so
    // a default can be built without a real particle package.
    explicit FakeEffect(const QString& name)
        : AbstractResource(name, "fake.pkfx")
    {
    }
    void doLoad() override { }
    void doUnload() override { }
    uint64_t computeMemorySize() const override { return 0; }
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    ResourceMetaData* metaDataStore() override
    {
        // The store is built on first request, from version() as it is at that moment. Later calls
        // return the same object, which stays owned by this resource.
        if (!store_)
            store_ = std::make_unique<ResourceMetaData>(version());
        return store_.get();
    }
    ResourceUrl fileUrl(const ResourceUrl& hint) const override { return hint; }
    // This is the permitted set, not the assigned one: the first test expects usage() of the
    // default emitter to be EMITTER alone.
    Usages allowedUsages() const override { return Usages(EMITTER | RECEIVER); }

private:
    // Mutable because readWriteLock() is const yet hands out a pointer through which callers lock.
    mutable QReadWriteLock lock_;
    std::unique_ptr<ResourceMetaData> store_;
};

class DefaultTools : public DocumentFixture
{
protected:
    // Start-up mounts the application's own resources ("qt:///").
    void SetUp() override
    {
        DocumentFixture::SetUp();
        // Mounts the scheme when nothing answers at that url yet. If an archive is already there,
        // qtScheme_ stays null and TearDown leaves that archive alone.
        if (!AbstractArchive::mountedArchiveAt(QUrl(QStringLiteral("qt:///"))))
            qtScheme_ = createQtScheme();
    }
    void TearDown() override
    {
        // The first test installs a factory that captures a local list by reference. Replacing it
        // here keeps a later holder from calling into a list that is gone.
        setParticleResourceFactory({});
        qtScheme_.reset();
        DocumentFixture::TearDown();
    }
    bool toolContextExists() const { return ResourcesManager_::instance()->hasContext(QStringLiteral("tool"), true); }

private:
    std::unique_ptr<AbstractArchive> qtScheme_;
};

TEST_F(DefaultTools, TheHolderOwnsTheDefaultsInTheirOwnContext)
{
    // Declared ahead of the factory, which keeps a reference to it and writes one "name url" line
    // per request.
    QStringList asked;
    setParticleResourceFactory([&asked](const QString& name, const QUrl& url, ResourceContext*) -> AbstractResource* {
        asked << name + QLatin1Char(' ') + url.toString();
        // The receiver's file is "missing": its default stays null.
        return name == QLatin1String("default_emitter") ? new FakeEffect(name) : nullptr;
    });
    // Taken before the holder exists, so the checks below measure a difference and do not depend
    // on how many resources are registered already.
    const int before = ResourcesManager_::instance()->resources().size();
    {
        // Building the holder is what calls the factory, and the inner block ends its life before
        // the last four checks.
        DefaultToolResources holder;
        EXPECT_EQ(asked,
            (QStringList {
                "default_emitter qt:///default_emitter.pkfx", "default_receiver qt:///default_receiver.pkfx" }));
        ASSERT_TRUE(toolContextExists());
        ASSERT_NE(defaultShape(), nullptr);
        // Lower-casing both the identifier and the expectation leaves the case of the package and
        // graph names out of the contract.
        EXPECT_EQ(defaultShape()->identifier().toLower(), QStringLiteral("/shape/shape"));
        EXPECT_EQ(defaultShape()->usage(), AbstractResource::Usages(AbstractResource::MASK));
        EXPECT_EQ(defaultShape()->context(), holder.context());
        ASSERT_NE(defaultEmitter(), nullptr);
        EXPECT_EQ(defaultEmitter()->usage(), AbstractResource::Usages(AbstractResource::EMITTER));
        EXPECT_EQ(defaultReceiver(), nullptr);
        // The package, its graph and the emitter are registered.
        EXPECT_EQ(ResourcesManager_::instance()->resources().size(), before + 3);
        EXPECT_TRUE(ResourcesManager_::instance()->resources().contains(defaultShape()));
    }
    // The holder is destroyed by now. The global accessors must go back to null rather than
    // dangle, its context must be gone, and the three extra registrations must be undone.
    EXPECT_EQ(defaultShape(), nullptr);
    EXPECT_EQ(defaultEmitter(), nullptr);
    EXPECT_FALSE(toolContextExists());
    EXPECT_EQ(ResourcesManager_::instance()->resources().size(), before);
}

// Copies an object array member into a list in index order, so the checks can use size() and
// first(). An empty array gives an empty list.
QList<Object> objects(const Object& owner, const char* member)
{
    QList<Object> list;
    for (std::size_t i = 0; i < owner.arraySize(member); ++i)
        list << owner.getObjectAt(member, int32_t(i));
    return list;
}

// Exactly one transparency source: the default shape on every channel.
void expectShapeSource(const Object& action)
{
    const QList<Object> sources = objects(action, "sourceTransparent");
    // A failed ASSERT returns from this helper and not from the calling test, so the loop over the
    // tools goes on. The type name in the message tells which tool failed.
    ASSERT_EQ(sources.size(), 1) << action.typeName();
    const Object& source = sources.first();
    ASSERT_EQ(source.typeName(), "DataSourceProcedural");
    EXPECT_EQ(source.getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
    const Object procedural = source.getObject("procedural");
    // Checked first because the next line reads output 0 without a test of its own.
    ASSERT_GT(procedural.arraySize("outputs"), 0u);
    EXPECT_EQ(procedural.getStructAt("outputs", 0).getPrimitive("channelTypes").uint32Value(), 0xFFFFFFFFu);
}

// One expected entry of "sourceColor": the channel mask it applies to and its uniform colour.
// Opacity is not listed because expectColors wants 1 for each entry.
struct ColorSource
{
    uint32_t channelTypes;
    float r, g, b;
};

void expectColors(const Object& action, const std::vector<ColorSource>& expected)
{
    const QList<Object> sources = objects(action, "sourceColor");
    // Equal sizes are required before the loop, since it indexes both lists with the same i.
    // Position matters too: the same sources in another order fail.
    ASSERT_EQ(std::size_t(sources.size()), expected.size()) << action.typeName();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Object& source = sources[int(i)];
        EXPECT_EQ(source.typeName(), "DataSourceUniform");
        EXPECT_EQ(source.getPrimitive("channelTypes").uint32Value(), expected[i].channelTypes) << i;
        const PaintData::Float3 color = source.getPrimitive("color").float3Value();
        EXPECT_EQ(color, PaintData::Float3(expected[i].r, expected[i].g, expected[i].b)) << i;
        EXPECT_EQ(source.getPrimitive("opacity").floatValue(), 1.0f);
    }
}

// Ten entries whose masks are single bits, for example 128 is bit 7 and 0x1000000 is bit 24. No
// bit occurs twice, so no channel gets two colours, and the order is the one the factory must
// produce.
const std::vector<ColorSource> kLayer = { { 2, 0, 0, 0 }, { 1, 1, 1, 1 }, { 0x1000000, 1, 1, 1 },
    { 128, 0.3f, 0.3f, 0.3f }, { 64, 0.7f, 0.7f, 0.7f }, { 8192, 0, 0, 0 }, { 0x400000, 0.5f, 0.5f, 1.0f },
    { 4, 0.04f, 0.04f, 0.04f }, { 0x2000000, 0.5f, 0.5f, 0.5f }, { 0x4000000, 1, 1, 1 } };
const std::vector<ColorSource> kBlack = { { 1, 0, 0, 0 } };

TEST_F(DefaultTools, BrushToolsStartFromTheShapeAndTheirOwnDefaults)
{
    // Must stay alive while the rows run: the procedural source checked by expectShapeSource comes
    // from its default shape. The last test shows the result without it.
    DefaultToolResources holder;
    DataContext context;
    struct Row
    {
        const char* className;
        // A callable instead of a ready object, so factories with different arguments fit one
        // table and the action is made inside the loop. The lambdas refer to the local context.
        std::function<Object()> make;
        std::vector<ColorSource> colors;
    };
    // The second argument picks the colours: 1 gives the ten layer entries, while 0 and 2 give the
    // single black one. The empty lists belong to tools for which no colour source is expected.
    const Row rows[] = {
        { "DataActionEraser", [&] { return createDefaultEraser(context); }, {} },
        { "DataActionPaint", [&] { return createDefaultPaint(context, 1); }, kLayer },
        { "DataActionPaint", [&] { return createDefaultPaint(context, 0); }, kBlack },
        { "DataActionPaint", [&] { return createDefaultPaint(context, 2); }, kBlack },
        { "DataActionPaintProj", [&] { return createDefaultProjection(context, 1); }, kLayer },
        { "DataActionPaintProj", [&] { return createDefaultProjection(context, 0); }, kBlack },
        { "DataActionSmudge", [&] { return createDefaultSmudge(context); }, {} },
        { "DataActionClone", [&] { return createDefaultClone(context); }, {} },
    };
    for (const Row& row : rows) {
        const Object action = row.make();
        ASSERT_EQ(action.typeName(), row.className);
        // The factory leaves the new action unattached, so inserting it into a document is up to
        // the caller.
        EXPECT_TRUE(action.parent().isNull());
        expectShapeSource(action);
        // Some action types may lack this member, and they skip the check. A type that has it must
        // match exactly, so an empty expectation means an empty array.
        if (action.findMember("sourceColor"))
            expectColors(action, row.colors);
    }

    EXPECT_EQ(createDefaultEraser(context).getPrimitive("eraseMode").enumValue().value, 1);
    const Object smudge = createDefaultSmudge(context);
    EXPECT_EQ(smudge.getObject("brush").getPrimitive("flow").floatValue(), 0.5f);
    EXPECT_EQ(smudge.getObject("brush").getObject("stampsEmitter").typeName(), "DataEmitterStroke");
    EXPECT_EQ(smudge.getObject("brush").getObject("stampsEmitter").getPrimitive("spacing").floatValue(), 0.03f);
    const Object clone = createDefaultClone(context);
    EXPECT_EQ(clone.getObject("brush").getPrimitive("alignment").enumValue().value, 4);
    EXPECT_EQ(clone.getObject("brush").getPrimitive("brushSizeSpace").enumValue().value, 0);
}

TEST_F(DefaultTools, ADecalAffectsTheBaseColourOnALayerAndEverythingElsewhere)
{
    DataContext context;
    // Mode 1 must give mask 1, while modes 0 and 2 must give all 32 bits. The first pair spells
    // out its type so that the shorter ones can be deduced from it.
    for (const auto& [mode, channels] :
        { std::pair<int, uint32_t> { 1, 1u }, { 0, 0xFFFFFFFFu }, { 2, 0xFFFFFFFFu } }) {
        const Object decal = createDefaultDecal(context, mode);
        ASSERT_EQ(decal.typeName(), "DataActionDecal");
        EXPECT_TRUE(decal.getPrimitive("enabled").boolValue());
        EXPECT_EQ(decal.getPrimitive("channelTypes").uint32Value(), channels) << mode;
        const QList<Object> hits = objects(decal, "hits");
        ASSERT_EQ(hits.size(), 1);
        EXPECT_EQ(hits[0].typeName(), "DataDecalHitPunctual");
        EXPECT_EQ(hits[0].getPrimitive("color").float3Value(), PaintData::Float3(1, 1, 1));
        EXPECT_EQ(hits[0].getPrimitive("granularity").enumValue().value, 0);
    }
}

TEST_F(DefaultTools, WithoutTheShapeBrushToolsKeepTheirPlainTransparency)
{
    // No holder is declared in this test, so the shape must be null. This also fails if a holder
    // from an earlier test left its pointer behind.
    ASSERT_EQ(defaultShape(), nullptr);
    DataContext context;
    const Object paint = createDefaultPaint(context, 0);
    ASSERT_EQ(paint.typeName(), "DataActionPaint");
    const QList<Object> transparent = objects(paint, "sourceTransparent");
    // There is still exactly one transparency source, but a uniform one in place of the procedural
    // one. The colours do not depend on the shape: mode 0 gives black either way.
    ASSERT_EQ(transparent.size(), 1);
    EXPECT_EQ(transparent[0].typeName(), "DataSourceUniform");
    expectColors(paint, kBlack);
}

} // namespace
} // namespace Qvx::test
