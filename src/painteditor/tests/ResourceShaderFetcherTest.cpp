// The shader fetcher over the viewer settings' material record and a project document: the shader definitions
// (read back by Python's json), a texture set naming an instance that does not exist left out, the instances'
// data and count at their bounds, one tweaks delegate per shader resource kept in its meta data, and empty
// answers once the viewer settings are gone.

#include "painteditor/src/ResourceShaderFetcherImpl.h"

#include "GuiFixture.h"
#include "data/src/DataContext.h"
#include "data/src/Primitive.h"
#include "datautils/src/ITweaksDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceOwnership.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace Qvx::test {
namespace {

// Each test begins with default viewer settings, whose perModeData entry 2 is the material record,
// and an empty project document. The fetcher reaches both, and the shader resources, through the
// callbacks of settingsFor(), so a test changes its answers by editing the members, before or
// after the fetcher is made.
class ResourceShaderFetcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both registrations come first because the objects below are created by class name.
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        viewerSettings.reset(createDefaultViewerSettings());
        material = viewerSettings->root().getObjectAt("perModeData", 2);
        document = projectContext.createObject("DataDocument");
        projectContext.setRoot(document);
        // An existing manager is reused; a new one is owned by the fixture and goes with it.
        if (!ResourcesManager_::instance())
            ownManager = std::make_unique<ResourcesManager_>();
        fetcher = std::make_unique<ResourceShaderFetcherImpl>(&settingsObject, settingsFor());
    }

    // The callbacks capture this and read the members when called, so instances and texture sets
    // added after SetUp are seen. They are valid only while the fixture lives.
    ResourceShaderFetcherImpl::Settings settingsFor()
    {
        ResourceShaderFetcherImpl::Settings settings;
        settings.shaderResource = [this](int index) -> AbstractResource* {
            // Out-of-range indexes give null, so while shaderResources is empty an instance has
            // data but no resource behind it.
            return index >= 0 && index < shaderResources.size() ? shaderResources.at(index) : nullptr;
        };
        settings.materialData = [this] { return material; };
        settings.document = [this] { return document; };
        return settings;
    }

    // An instance is known by its position in "shaders": the first one added is 0, the next 1. The
    // object is created in the viewer settings' context because it joins that context's tree.
    void addInstance(const char* name)
    {
        Object shader = viewerSettings->createObject("ShaderData");
        shader.setPrimitive("name", Primitive(name));
        material.appendObject("shaders", shader);
    }
    // The shaderId is the position of an instance, not a name, and nothing here checks that it
    // exists.
    void addTextureSet(const char* name, quint64 shaderId)
    {
        Object set = projectContext.createObject("DataMaterial");
        set.setPrimitive("sceneMaterialName", Primitive(name));
        // quint64 is unsigned long long, which on 64-bit Linux is another type than uint64_t, so
        // the cast names the type to store.
        set.setPrimitive("shaderId", Primitive(uint64_t(shaderId)));
        document.appendObject("materials", set);
    }

    // The definitions as JSON, read back by Python's json: (shaders' names, texture sets, format).
    QString readByPython(const QVariant& definitions)
    {
        QProcess python;
        // Both the shader names and the nested keys are sorted by the script, so the expected
        // strings don't depend on map order.
        python.start(QStringLiteral("/usr/bin/python3"),
            { QStringLiteral("-c"),
                QStringLiteral("import json, sys\n"
                               "d = json.load(sys.stdin)\n"
                               "print(json.dumps([sorted(d['shaders']), d['texturesets'], d['format']],"
                               " sort_keys=True))") });
        EXPECT_TRUE(python.waitForStarted());
        python.write(QJsonDocument::fromVariant(definitions).toJson());
        // json.load reads until end of input; with the channel left open python would wait and the
        // 30 second limit below would run out.
        python.closeWriteChannel();
        EXPECT_TRUE(python.waitForFinished(30000));
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return QString::fromUtf8(python.readAllStandardOutput()).trimmed();
    }

    std::unique_ptr<DataContext> viewerSettings;
    Object material;
    DataContext projectContext;
    Object document;
    std::unique_ptr<ResourcesManager_> ownManager;
    QObject settingsObject;
    QList<AbstractResource*> shaderResources;
    // Declared last and so destroyed first, before the members its callbacks read.
    std::unique_ptr<ResourceShaderFetcherImpl> fetcher;
};

TEST_F(ResourceShaderFetcherTest, TheDefinitionsNameEachInstanceOnceAndEveryTextureSetItsInstance)
{
    // With no instance and no texture set the definitions are still a valid document: two empty
    // collections and the format version.
    EXPECT_EQ(readByPython(fetcher->definitions()),
        QStringLiteral(R"([[], {}, {"version": "1.0"}])"));

    // The positions become metal 0, plastic 1, metal 2. Definitions are keyed by name, so two
    // shaders remain, while shaderId 1 still finds plastic and 2 finds metal.
    addInstance("metal");
    addInstance("plastic");
    addInstance("metal"); // replaces the first one
    addTextureSet("body", 1);
    addTextureSet("wheels", 2);
    addTextureSet("glass", 7); // no such instance: left out, and said
    QtMessageCapture debugErrors;
    const QVariant definitions = fetcher->definitions();
    EXPECT_EQ(readByPython(definitions),
        QStringLiteral(R"([["metal", "plastic"], {"body": {"shader": "plastic"}, "wheels": {"shader": "metal"}}, )"
                       R"({"version": "1.0"}])"));
    const QStringList errors = debugErrors.taken();
    // Fatal on failure, since first() must not be called on an empty list.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("[DBG ERROR][Paint Viewer]")));
    EXPECT_TRUE(errors.first().contains(QStringLiteral("glass")));
}

TEST_F(ResourceShaderFetcherTest, DataCountAndBoundsAndNothingWithoutTheViewerSettings)
{
    addInstance("first");
    addInstance("second");
    EXPECT_EQ(fetcher->shaderCount(), 2u);
    EXPECT_EQ(fetcher->shaderData(1), material.getObjectAt("shaders", 1));
    QtMessageCapture debugErrors;
    // With two instances the valid indexes are 0 and 1; one past the end and one below the start
    // give an invalid object without a message.
    for (const int index : { 2, -1 })
        EXPECT_FALSE(fetcher->shaderData(index).isValid()) << index;
    EXPECT_TRUE(debugErrors.taken().isEmpty());
    // The instances exist, but shaderResources is empty: no resource means an empty label and no
    // delegate.
    EXPECT_EQ(fetcher->shaderLabel(0), QString());
    EXPECT_EQ(fetcher->tweaksDelegate(0), nullptr);

    bool importedAfterwards = false;
    {
        // This object dies at the end of the block while the fetcher lives on in the fixture's
        // pointer. The material still holds two instances, so the empty answers below come from
        // the lost object and not from missing data.
        QObject gone;
        ResourceShaderFetcherImpl::Settings settings = settingsFor();
        // The flag is declared outside the block because the callback, and this reference with it,
        // outlives the block.
        settings.importShaderDefinitions = [&](const QVariant&) { importedAfterwards = true; };
        auto* orphan = new ResourceShaderFetcherImpl(&gone, settings);
        fetcher.reset(orphan);
    }
    EXPECT_EQ(fetcher->shaderCount(), 0u);
    EXPECT_FALSE(fetcher->shaderData(0).isValid());
    EXPECT_FALSE(fetcher->definitions().isValid());
    EXPECT_TRUE(fetcher->environmentUrl().isEmpty());
    // The call is dropped before it reaches the import callback.
    fetcher->importDefinitions(QVariantMap());
    EXPECT_FALSE(importedAfterwards);
}

TEST_F(ResourceShaderFetcherTest, InstancesOfOneShaderShareOneTweaksDelegateKeptWithTheResource)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("plain.glsl")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("//: param custom { \"default\": 0.5, \"label\": \"Roughness\" }\nuniform float roughness;\n");
    // Closing flushes the text to disk before the shader is created from the file.
    file.close();
    ResourceContext* context = ResourcesManager_::instance()->createContext(QStringLiteral("fetchershelf"), nullptr, 1);
    // The handle stays in scope to the end of the test, so the raw pointer taken from it remains
    // valid after the fetcher is gone.
    ResourceHandle handle = ResourceShader::create(
        QStringLiteral("plain"), QUrl::fromLocalFile(file.fileName()), context, QByteArray("1"));
    AbstractResource* shader = handle.get();
    ASSERT_NE(shader, nullptr);
    // One resource at both positions makes two instances of the same shader.
    shaderResources = { shader, shader };
    addInstance("a");
    addInstance("b");

    // Nothing is stored before the first request, so the delegate found later was made by
    // tweaksDelegate().
    EXPECT_FALSE(shader->hasMetaData(ResourceMetaData::Key(
        QString::fromLatin1(ResourceShaderFetcherImpl::delegateKeyName()), ResourceMetaData::Key::NoEntry)));
    QObject* first = fetcher->tweaksDelegate(0);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(qobject_cast<ITweaksDelegate*>(first), nullptr);
    EXPECT_EQ(fetcher->tweaksDelegate(0), first);
    EXPECT_EQ(fetcher->tweaksDelegate(1), first);
    EXPECT_EQ(fetcher->shaderLabel(1), shader->label());
    EXPECT_EQ(fetcher->shaderUrl(0), shader->resourceUrl().absolute().toString());
    // The delegate lives with the resource, not with the fetcher.
    fetcher.reset();
    const QVariant kept = shader->metaData(ResourceMetaData::Key(
        QString::fromLatin1(ResourceShaderFetcherImpl::delegateKeyName()), ResourceMetaData::Key::NoEntry));
    EXPECT_EQ(kept.value<QSharedPointer<ITweaksDelegate>>().data(), first);
    // value() gives a null pointer for a variant of another type, so readers of this entry depend
    // on exactly this stored type.
    EXPECT_STREQ(kept.typeName(), "QSharedPointer<Qvx::ITweaksDelegate>");
}

} // namespace
} // namespace Qvx::test
