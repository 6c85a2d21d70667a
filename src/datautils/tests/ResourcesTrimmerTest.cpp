// "Clean project": which resources of the project's context the documents still reach, and what happens to
// the others.

#include "datautils/src/ResourcesTrimmer.h"

#include "DocumentFixture.h"
#include "VariantTreeFixture.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"

#include <QReadWriteLock>
#include <QSignalSpy>
#include <memory>

using namespace Qvx;
using namespace VariantTreeTest;

namespace {

// A resource of a kind that is never trimmed; as a graph of a package it stands for the package.
class OtherResource : public AbstractResource
{
public:
    // The name and an empty byte array are all it holds. Setting the context here is what makes it
    // count among the project's resources, as the total of 8 checked below shows.
    OtherResource(const QString& name, ResourceContext* context, AbstractResource* package = nullptr)
        : AbstractResource(name, QByteArray())
        , package_(package)
    {
        setContext(context);
    }
    void doLoad() override { }
    void doUnload() override { }
    uint64_t computeMemorySize() const override { return 0; }
    // Hands out a non-const pointer from a const method, which is why lock_ is mutable.
    QReadWriteLock* readWriteLock() const override { return &lock_; }
    ResourceMetaData* metaDataStore() override { return nullptr; }
    ResourceUrl fileUrl(const ResourceUrl& hint) const override { return hint; }
    Usages allowedUsages() const override { return Usages(PRESET_TOOL); }
    // With a package given, this answers the package instead of the graph itself, so a document
    // that names only the graph's URL must also keep the package.
    AbstractResource* self() override { return package_ ? package_ : this; }

private:
    AbstractResource* package_;
    mutable QReadWriteLock lock_;
};

class Trimmer : public ::testing::Test
{
protected:
    Trimmer()
    {
        project = registry.createContext("project", nullptr, 1);
        shelf = registry.createContext("shelf", nullptr);
        document.context.setUserData(project);
    }
    // The path is "/" plus the name and the version is "v1"; the shelf URL in the first test
    // relies on both. The returned pointer is borrowed, since owners holds the resource.
    ResourceImage* image(const QString& name)
    {
        owners.push_back(ResourceImage::create(name, QUrl("/" + name), project, "v1"));
        return static_cast<ResourceImage*>(owners.back().get());
    }
    AbstractResource* other(const QString& name, AbstractResource* package = nullptr)
    {
        owners.emplace_back(new OtherResource(name, project, package));
        return owners.back().get();
    }
    static Primitive urlOf(const AbstractResource* resource)
    {
        return Primitive(AbstractResource::resourceUrl(resource).toStdString());
    }

    // Members are destroyed in reverse order, so the registry outlives the document and the
    // resources in owners.
    ResourcesManager_ registry;
    ResourceContext* project = nullptr;
    ResourceContext* shelf = nullptr;
    VariantDocument document;
    std::vector<Owner<AbstractResource>> owners;
};

} // namespace

TEST_F(Trimmer, UnreachedResourcesOfTheFiveKindsBecomeOutdated)
{
    ResourceImage* used = image("used.png");
    ResourceImage* inStruct = image("struct.png");
    ResourceImage* package = image("package.png");
    ResourceImage* elsewhere = image("elsewhere.png");
    ResourceImage* loaded = image("loaded.png");
    ResourceImage* idle = image("idle.png");
    AbstractResource* graph = other("package.png/graph", package);
    AbstractResource* preset = other("preset");
    {
        // Taking the write guard loads the image. The block releases the lock before trim() runs,
        // while the image stays loaded, so the later isLoaded() check shows that trimming unloads
        // it.
        ResourceLockGuard load(ResourceLockGuard::Write, loaded);
    }
    ASSERT_TRUE(loaded->isLoaded());

    // An object member, a struct inside an array of structs, a graph of the package, and a URL of the shelf
    // with the same path as a project image.
    document.root.setPrimitive("bytes", urlOf(used));
    document.appendItem(1.f).setPrimitive("label", urlOf(inStruct));
    Object graphUser = document.context.createObject("VtAll");
    graphUser.setPrimitive("bytes", urlOf(graph));
    // An empty child gives the walk a null object to get past.
    document.root.setObject("child", Object());
    Object second = document.context.createObject("VtAll");
    second.appendStruct("items", document.context.createStruct("VtStruct"));
    // Path and version equal those of the project's elsewhere.png, so only the context name
    // differs; that image must still end up outdated.
    second.getStructAt("items", 0)
        .setPrimitive("label", Primitive(ResourceUrl::fromParts("shelf", "/elsewhere.png", "v1").toStdString()));
    // Texts that are no resource URL protect nothing and log nothing.
    Object junk = document.context.createObject("VtAll");
    junk.setPrimitive("bytes", Primitive(std::string("not a url at all\x01")));

    DataUtilsTest::LogCapture log;
    // The spy starts after the image was loaded and sees only what trimming emits, one signal for
    // each outdated resource.
    QSignalSpy outdated(&registry, &ResourcesManager_::resourceOutdatedStateChanged);
    ResourcesTrimmer trimmer(project);
    for (const Object& root : { document.root, graphUser, second, junk })
        trimmer.addRoot(root);
    // Of the six images, used, inStruct and package are reached, which leaves elsewhere, loaded
    // and idle: 3.
    EXPECT_EQ(trimmer.trim(), 3);

    // No root names preset; it is kept because its kind is not trimmed. The package is kept
    // although only its graph's URL appears in a document.
    for (AbstractResource* kept : { static_cast<AbstractResource*>(used), static_cast<AbstractResource*>(inStruct),
             static_cast<AbstractResource*>(package), graph, preset })
        EXPECT_FALSE(kept->isOutdated()) << kept->name().toStdString();
    for (ResourceImage* trimmed : { elsewhere, loaded, idle })
        EXPECT_TRUE(trimmed->isOutdated()) << trimmed->name().toStdString();
    EXPECT_FALSE(loaded->isLoaded());
    EXPECT_FALSE(idle->isLoaded());
    EXPECT_EQ(outdated.count(), 3);
    EXPECT_TRUE(log.lines().isEmpty());
    // Six images plus graph and preset make 8, the same as before trimming.
    EXPECT_EQ(registry.resourceCount(project), 8u); // nothing is unregistered

    // The outdated ones are not counted again; the protected ones stay protected.
    EXPECT_EQ(trimmer.trim(), 0);
    EXPECT_FALSE(used->isOutdated());
}

// A member that cannot be read as a URL must not stop the run: the mismatch is logged once and the
// project's only image is still trimmed.
TEST_F(Trimmer, UnreadableUrlMembersAreLoggedAndProtectNothing)
{
    ResourceImage* lone = image("lone.png");
    Object odd = document.context.createObject("VtFloatLabel");
    DataUtilsTest::LogCapture log;
    ResourcesTrimmer trimmer(project);
    trimmer.addRoot(odd);
    EXPECT_EQ(trimmer.trim(), 1);
    EXPECT_TRUE(lone->isOutdated());
    const QStringList lines = log.lines();
    ASSERT_EQ(lines.size(), 1);
    // Only the start and end are compared, so the text between them may change freely.
    EXPECT_TRUE(lines[0].startsWith("\"[DBG ERROR][Resources Trimmer]\" ResourcesTrimmer.cpp"));
    EXPECT_TRUE(lines[0].endsWith("DataPrimitive: type mismatch"));

    // A null context is accepted and gives a count of 0.
    EXPECT_EQ(ResourcesTrimmer(nullptr).trim(), 0);
    EXPECT_EQ(ResourcesTrimmer::trimmableClassNames().size(), 5);
    // The order of the list matters here, because the image's class name has to come first.
    EXPECT_EQ(QString(lone->metaObject()->className()), ResourcesTrimmer::trimmableClassNames().front());
}
