/*
 * Checks which edits to the viewer settings make ShaderParameterInvalidation emit
 * invalidateShadows. The fixture writes a small shader to a temporary folder, loads it, and puts a
 * ShaderData with four tweaks under the default settings' material. Each test then builds the
 * observer on the settings root, edits objects and counts the signals with a QSignalSpy. The first
 * test covers edits that must ask, singly, through an undo macro and in nested batches; the second
 * covers edits that must stay silent.
 */
#include "painteditor/src/ShaderParameterInvalidation.h"

#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "data/src/Object.h"
#include "data/src/Primitive.h"
#include "datautils/src/MacroCommand.h"
#include "datautils/src/ObjectSetPrimitive.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>
#include <memory>

namespace Qvx {
namespace {

// A user shader with one parameter of its own, in the fragment stage; the skeleton's tessellation stages
// declare "tess_mode", "tess_subdivision_count" and "tess_displacement_amount".
const char* const kShader = "import lib-sampler.glsl\n"
                            "//: param custom { \"default\": 0.5, \"label\": \"Gain\" }\n"
                            "uniform float gain;\n"
                            "void shade(V2F inputs)\n"
                            "{\n"
                            "  albedoOutput(vec3(gain));\n"
                            "}\n";

class ShaderParameterInvalidationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both registrations come before any settings object is made, since objects are created by
        // class name further down.
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
        manager = std::make_unique<QGLManager_>();
        // A skip leaves the later members null or empty. GoogleTest still runs TearDown after it,
        // so TearDown has to cope with a half-built fixture.
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        resourceContext = registry.createContext(QStringLiteral("shelf"), folder.get());
        QFile file(dir.filePath("gain.glsl"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kShader);
        // Closing flushes the buffered text to disk before the shader is made from the file.
        file.close();
        shader = ownShader("gain.glsl", QUrl::fromLocalFile(file.fileName()), resourceContext, {});
        ASSERT_TRUE(shader);
        // addShaderData stores this string as "shaderUrl", so it has to be set before the first
        // ShaderData is built.
        shaderUrl = shader->resourceUrl().absolute().toString();

        settings.reset(createDefaultViewerSettings());
        ASSERT_NE(settings, nullptr);
        material = settings->root().getObjectAt("perModeData", 2);
        // Guards the fixed index 2 above: if the order of "perModeData" changes, setup stops here
        // instead of editing another kind of record.
        ASSERT_EQ(material.typeName(), "SettingsMaterial");
        shaderData = addShaderData(*settings, material);
    }
    void TearDown() override
    {
        // The shader is let go while the GL manager still exists. No event loop runs in these
        // tests, so deletions queued with deleteLater are delivered by hand at the end.
        shader = {};
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A ShaderData of the shader under `owner`'s "shaders", with one float tweak per name.
    Object addShaderData(DataContext& context, Object owner)
    {
        Object data = context.createObject("ShaderData");
        data.setPrimitive("shaderUrl", Primitive(PaintData::ByteArray(shaderUrl.toStdString())));
        for (const char* name : { "tess_mode", "tess_subdivision_count", "tess_displacement_amount", "gain" }) {
            Object tweak = context.createObject("DataTweakFloat");
            tweak.setPrimitive("identifier", Primitive(PaintData::ByteArray(name)));
            data.appendObject("tweaks", tweak);
        }
        owner.appendObject("shaders", data);
        return data;
    }
    // Linear search by identifier. A miss gives an invalid Object, which set() turns into a test
    // failure that names the identifier.
    Object tweak(const Object& data, const std::string& identifier) const
    {
        for (auto [it, end] = data.objects("tweaks"); it != end; ++it)
            if (it->getByteArray("identifier") == identifier)
                return *it;
        return Object();
    }
    // The write goes straight to the object, outside any undo command or batch. A failed assertion
    // leaves only this helper, and the calling test goes on.
    void set(const Object& data, const std::string& identifier, float value)
    {
        Object target = tweak(data, identifier);
        ASSERT_TRUE(target.isValid()) << identifier;
        target.setPrimitive("value", Primitive(value));
    }

    std::unique_ptr<QGLManager_> manager;
    // Declared before `folder`, so it is destroyed after it and the directory outlasts the archive
    // opened on it.
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* resourceContext = nullptr;
    Owner<ResourceShader> shader;
    QString shaderUrl;
    std::unique_ptr<DataContext> settings;
    Object material;
    Object shaderData;
};

} // namespace

TEST_F(ShaderParameterInvalidationTest, TessellationTweaksOfTheDisplayShaderAskOncePerBatch)
{
    {
        // The fixture's premise: the skeleton declares these in its tessellation stages, the shader "gain" in
        // the fragment stage only.
        const ResourceLockGuard guard(ResourceLockGuard::Read, shader.get());
        const auto& stages = shader->program(ResourceShader::Variant::Default, 0);
        // Looks for a parameter by name in one stage of the assembled program. Indices 1 and 2 are
        // tessellation stages here and 4 is the fragment stage. The enclosing block ends the read
        // lock before the edits start.
        const auto declares = [&](int stage, const char* name) {
            for (const auto& parameter : stages[size_t(stage)].params)
                if (parameter.name == QLatin1String(name))
                    return true;
            return false;
        };
        ASSERT_TRUE(declares(1, "tess_subdivision_count"));
        ASSERT_TRUE(declares(2, "tess_displacement_amount"));
        ASSERT_TRUE(declares(4, "gain"));
    }
    ShaderParameterInvalidation invalidation(settings->root());
    QSignalSpy spy(&invalidation, &ShaderParameterInvalidation::invalidateShadows);

    // Outside a batch each change asks at once.
    set(shaderData, "tess_subdivision_count", 4.f);
    EXPECT_EQ(spy.count(), 1);
    set(shaderData, "tess_displacement_amount", 0.2f);
    EXPECT_EQ(spy.count(), 2);

    // Three tessellation edits in one macro ask once, when the macro ends.
    spy.clear();
    QUndoStack stack;
    // The commands take the macro as their parent and the stack takes the macro, so nothing here
    // is deleted by hand. Pushing runs redo at once, which is why a signal is already expected
    // right after the push.
    auto* macro = new MacroCommand(QStringLiteral("Displacement"), settings.get());
    for (const char* name : { "tess_mode", "tess_subdivision_count", "tess_displacement_amount" })
        new ObjectSetPrimitive(tweak(shaderData, name), QStringLiteral("value"), Primitive(1.f), QString(), macro);
    stack.push(macro);
    EXPECT_EQ(spy.count(), 1);
    // Undo writes the three values back as one batch too. The spy was not cleared, so the total
    // goes from 1 to 2, not to 4.
    stack.undo();
    EXPECT_EQ(spy.count(), 2);

    // Nested batches: only the outermost end asks.
    spy.clear();
    // Batch marks are sent to the observer by hand. The depth goes 0, 1, 2, the edit arrives at 2,
    // the first end leaves 1 and stays silent, and the second reaches 0 and emits once.
    invalidation.onNotification(DataChange_BatchBegin, Object(), nullptr);
    invalidation.onNotification(DataChange_BatchBegin, Object(), nullptr);
    set(shaderData, "tess_mode", 5.f);
    invalidation.onNotification(DataChange_BatchEnd, Object(), nullptr);
    EXPECT_EQ(spy.count(), 0);
    invalidation.onNotification(DataChange_BatchEnd, Object(), nullptr);
    EXPECT_EQ(spy.count(), 1);
}

// Five kinds of edit run one after another, and a single count at the end covers them all. None is
// inside a batch, so a wrong request would show up at once.
TEST_F(ShaderParameterInvalidationTest, OtherChangesAskNothing)
{
    ShaderParameterInvalidation invalidation(settings->root());
    QSignalSpy spy(&invalidation, &ShaderParameterInvalidation::invalidateShadows);

    // A parameter of the fragment stage only.
    set(shaderData, "gain", 0.7f);
    // A material member that is no tweak.
    material.setPrimitive("exposure", Primitive(2.f));
    // The same shader and names under a settings material that the watched root does not hold.
    Object foreignMaterial = settings->createObject("SettingsMaterial");
    // Lives in the same DataContext and names the same loaded shader, so its place outside the
    // watched root is what sets it apart.
    const Object foreign = addShaderData(*settings, foreignMaterial);
    set(foreign, "tess_subdivision_count", 8.f);
    // A tweak under no shader data, and shader data naming no loaded shader.
    Object loose = settings->createObject("DataTweakFloat");
    // Carries an identifier that does matter in a ShaderData, but is never appended to a "tweaks"
    // list.
    loose.setPrimitive("identifier", Primitive(PaintData::ByteArray("tess_mode")));
    loose.setPrimitive("value", Primitive(1.f));
    // Kept for last because it changes the fixture's own ShaderData. Done earlier, the "gain" edit
    // would be silent for the wrong reason, its shader no longer being found.
    shaderData.setPrimitive("shaderUrl", Primitive(PaintData::ByteArray("nowhere://shelf/absent.glsl")));
    set(shaderData, "tess_mode", 3.f);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace Qvx
