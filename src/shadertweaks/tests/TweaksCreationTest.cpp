// Tweaks made from a shader's custom declarations and merged with those already there, through the shader and
// the list entry points; the GLSL type table under concurrent first use.
#include "shadertweaks/src/TweaksCreation.h"

#include "ShaderTweaksFixture.h"
#include "archive/src/FileSystemArchive.h"
#include "data/src/Primitive.h"
#include "datautils/src/DataModifier.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shadertweaks/src/ParameterAnnotations.h"
#include "shadertweaks/src/ShaderTweaksConstants.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUndoStack>
#include <atomic>
#include <thread>

namespace Qvx::ShaderTweaksTest {
namespace {

using namespace PaintData;

// "<class> <identifier> <value>" for each tweak of the target, in array order.
QStringList tweaksOf(const Object& target)
{
    // A value of a type not handled below gives an empty text, so the entry ends in a space after
    // the identifier.
    QStringList out;
    for (std::size_t i = 0; i < target.arraySize("tweaks"); ++i) {
        const Object tweak = target.getObjectAt("tweaks", int32_t(i));
        const Primitive value = tweak.getPrimitive("value");
        QString text;
        // QString::number() prints six significant digits, so the float nearest to 0.3 reads "0.3"
        // and the expected texts can be written plainly.
        if (const float* f = value.getIf<float>())
            text = QString::number(*f);
        else if (const int32_t* n = value.getIf<int32_t>())
            text = QString::number(*n);
        else if (const Float3* v = value.getIf<Float3>())
            text = QStringLiteral("%1,%2,%3").arg((*v)[0]).arg((*v)[1]).arg((*v)[2]);
        else if (const ByteArray* s = value.getIf<ByteArray>())
            text = QString::fromStdString(*s);
        // The three-argument arg() replaces all markers in one pass, so a percent sign inside an
        // identifier or value is not taken for a marker.
        out << QStringLiteral("%1 %2 %3")
                   .arg(QString::fromStdString(tweak.typeName()),
                       QString::fromStdString(tweak.getByteArray("identifier")), text);
    }
    return out;
}

// Records every visit as "<slot> <identifier>".
class RecordingVisitor : public TweaksCreationVisitor
{
public:
// Makes one override whose name, turned into text by #slot, becomes the first word of the record.
// The annotation map and the error log are ignored, so a visit reads no default and reports
// nothing.
#define QVX_RECORD_(slot)                                                                                              \
    void slot(const QString& id, const QVariantMap&, ParameterErrorLog&) override                                      \
    {                                                                                                                  \
        calls << (#slot " " + id);                                                                                     \
    }
    QVX_RECORD_(visitFloat)
    QVX_RECORD_(visitFloat2)
    QVX_RECORD_(visitFloat3)
    QVX_RECORD_(visitFloat4)
    QVX_RECORD_(visitInt)
    QVX_RECORD_(visitInt2)
    QVX_RECORD_(visitInt3)
    QVX_RECORD_(visitInt4)
    QVX_RECORD_(visitBool)
    QVX_RECORD_(visitResourceUrl)
#undef QVX_RECORD_
    QStringList calls;
};

// Four declarations in a fixed order: a float, a vec3, a mat4, for which the type table has no
// row, and a texture whose default is a relative path. The mat4 stands in the middle to show that
// the walk goes on after it.
const char* const kAbcShader = "//: param custom { \"default\": 0.25 }\n"
                               "uniform float a;\n"
                               "//: param custom { \"default\": [1, 2, 3] }\n"
                               "uniform vec3 b;\n"
                               "//: param custom { \"default\": 1 }\n"
                               "uniform mat4 c;\n"
                               "//: param custom { \"default\": \"maps/wood.png\" }\n"
                               "uniform sampler2D t;\n"
                               "void shade(V2F inputs)\n"
                               "{\n"
                               "  albedoOutput(b * a + texture(t, vec2(0.5)).rgb + c[0].xyz);\n"
                               "}\n";

// The default of x, 1.0, lies above its own maximum of 0.1, so a tweak reset from this shader ends
// at 0.1 and can be told from one that kept its old value.
const char* const kXyShader = "//: param custom { \"default\": 1.0, \"min\": 0, \"max\": 0.1 }\n"
                              "uniform float x;\n"
                              "//: param custom { \"default\": 2.0 }\n"
                              "uniform float y;\n"
                              "void shade(V2F inputs)\n"
                              "{\n"
                              "  albedoOutput(vec3(x + y));\n"
                              "}\n";

class TweaksCreationTest : public ShaderTweaksFixture
{
protected:
    // x (float 0.3), y (int 7), z (float 0.5).
    Object xyzData()
    {
        // Against the descriptions of x and y, this covers three cases: x matches in name and
        // type, y matches in name but is an int where a float is declared, and z is not declared
        // at all.
        Object data = shaderData();
        addTweak(data, "DataTweakFloat", "x", Primitive(0.3f));
        addTweak(data, "DataTweakInt", "y", Primitive(int32_t(7)));
        addTweak(data, "DataTweakFloat", "z", Primitive(0.5f));
        return data;
    }
    static QList<ParameterDesc> xyDescs()
    {
        // The annotations repeat those of kXyShader, so the list form can be held to the same
        // results without OpenGL.
        return { { QStringLiteral("x"), DataType_Float, json(R"({"default": 1.0, "min": 0, "max": 0.1})") },
            { QStringLiteral("y"), DataType_Float, json(R"({"default": 2.0})") } };
    }
};

// Adds what a real shader resource needs: an OpenGL manager, a mounted archive and a context.
// Where OpenGL is not usable the tests are skipped, not failed.
class ShaderTweaksGlTest : public TweaksCreationTest
{
protected:
    void SetUp() override
    {
        manager = std::make_unique<QGLManager_>();
        // GTEST_SKIP and ASSERT_TRUE return from the function they stand in, which is why this is
        // in SetUp() and not in a constructor. After a skip the test body does not run but
        // TearDown() does, so that one must cope with an empty shader list and a null archive.
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        resourceContext = registry.createContext(QStringLiteral("shelf"), folder.get());
    }
    void TearDown() override
    {
        // The shaders are released while the manager still exists, and the manager after them. The
        // last call carries out pending deleteLater() requests now instead of leaving them to a
        // later event loop.
        shaders.clear();
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    ResourceShader* shader(const QString& name, const char* code)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(code);
        // The file is closed before the shader is made from it, so that the buffered text is on
        // disk by then.
        file.close();
        // The fixture owns the shader; the bare pointer handed back is valid until TearDown()
        // clears the list.
        shaders.push_back(ownShader(name, QUrl::fromLocalFile(file.fileName()), resourceContext, {}));
        EXPECT_TRUE(shaders.back());
        return shaders.back().get();
    }
    // Each assembled stage of the default program passes glslangValidator.
    void expectValidStages(ResourceShader* made)
    {
        // The guard covers the whole loop because `stages` is a reference obtained from the
        // shader, not a copy.
        const ResourceLockGuard guard(ResourceLockGuard::Read, made);
        const OGLHelpers::ShaderDescriptions& stages = made->program(0, 0);
        // The suffixes are indexed by stage number, so they must stand in the order of the stage
        // array and be no fewer than shaderStageCount. glslangValidator tells the stage from the
        // file extension.
        const char* suffixes[] = { "vert", "tesc", "tese", "geom", "frag" };
        int checked = 0;
        for (int i = 0; i < OGLHelpers::shaderStageCount; ++i) {
            if (stages[i].source.isEmpty())
                continue;
            const QString path = dir.filePath(QStringLiteral("stage.%1").arg(suffixes[i]));
            QFile file(path);
            // A failing ASSERT leaves this helper alone; the test that called it carries on.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(stages[i].source.toUtf8());
            file.close();
            QProcess validator;
            validator.start(QStringLiteral("glslangValidator"), { path });
            // Waits up to 60000 ms, one minute. A validator that cannot be started fails here as
            // well.
            ASSERT_TRUE(validator.waitForFinished(60000));
            EXPECT_EQ(validator.exitCode(), 0) << suffixes[i] << validator.readAllStandardOutput().toStdString();
            ++checked;
        }
        // Empty stages are skipped above, so without this count a program with no source at all
        // would pass.
        EXPECT_GE(checked, 2);
    }

    std::unique_ptr<QGLManager_> manager;
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* resourceContext = nullptr;
    std::vector<Owner<ResourceShader>> shaders;
};

TEST_F(ShaderTweaksGlTest, CustomDeclarationsBecomeTweaksInOrderAndOtherTypesAreLogged)
{
    ResourceShader* abc = shader(QStringLiteral("abc.glsl"), kAbcShader);
    expectValidStages(abc);
    // Reads and drops what loading the shader has logged, so that the check further down sees the
    // lines of createTweaks() alone.
    lines(kParametersParserLog);
    const Object data = shaderData();
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, abc);
        createTweaks(abc, data);
    }
    // The shader form resolves the relative default against the shader's context and stores the
    // full URL; the expected text is built the same way.
    const QString wood = QString::fromStdString(
        ResourceUrl::fromString(QStringLiteral("maps/wood.png"), resourceContext).toStdString());
    // c is missing and t follows b directly: a type without a tweak class leaves no gap and does
    // not end the walk.
    EXPECT_EQ(tweaksOf(data),
        (QStringList { "DataTweakFloat a 0.25", "DataTweakFloat3 b 1,2,3", "DataTweakResourceUrl t " + wood }));
    // The skeleton's automatic parameters make neither tweak nor line.
    EXPECT_EQ(lines(kParametersParserLog), QStringList { "2 @uniform 'c' : Unhandled type 'mat4'" });

    // The list form stores the texture default as written.
    const Object listed = shaderData();
    // The descriptions are copied out under the lock and used after it is released, since the list
    // form no longer needs the shader.
    QList<ParameterDesc> descs;
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, abc);
        descs = shaderParameterDescs(*abc);
    }
    createTweaks(descs, listed);
    EXPECT_EQ(tweaksOf(listed).last(), "DataTweakResourceUrl t maps/wood.png");
}

TEST_F(ShaderTweaksGlTest, UpdateKeepsMatchedValuesAndCreateResetsThem)
{
    ResourceShader* xy = shader(QStringLiteral("xy.glsl"), kXyShader);
    expectValidStages(xy);
    // Two equal targets, so that update and create can be compared from the same start.
    const Object updated = xyzData();
    const Object created = xyzData();
    QUndoStack stack;
    DataModifier undoable(&stack);
    {
        const ResourceLockGuard guard(ResourceLockGuard::Read, xy);
        updateTweaks(xy, updated);
        // The null argument is the place of the extra visitor; the modifier after it takes the
        // edits.
        createTweaks(xy, created, nullptr, &undoable);
    }
    // x kept although it lies outside the new range; the int y and z removed; a float y appended.
    EXPECT_EQ(tweaksOf(updated), (QStringList { "DataTweakFloat x 0.3", "DataTweakFloat y 2" }));
    // x is reset to its default 1.0, which the maximum brings down to 0.1; y gets its default 2 as
    // a new float tweak after the int y was removed.
    EXPECT_EQ(tweaksOf(created), (QStringList { "DataTweakFloat x 0.1", "DataTweakFloat y 2" }));
    // The caller's modifier put every edit on its stack; undoing them all restores x, y and z.
    EXPECT_GT(stack.count(), 0);
    // Several undo steps may have been pushed, so the loop runs until the stack is back at its
    // start.
    while (stack.canUndo())
        stack.undo();
    EXPECT_EQ(tweaksOf(created), (QStringList { "DataTweakFloat x 0.3", "DataTweakInt y 7", "DataTweakFloat z 0.5" }));
}

TEST_F(TweaksCreationTest, ListFormMergesByIdentifierAndValueType)
{
    const Object data = xyzData();
    // The list form does what createTweaks() does with the shader: it resets x to 0.1, replaces
    // the int y and removes z.
    createTweaks(xyDescs(), data);
    EXPECT_EQ(tweaksOf(data), (QStringList { "DataTweakFloat x 0.1", "DataTweakFloat y 2" }));

    // On an empty target: declaration order; a missing default keeps the new object's value and is logged.
    const Object fresh = shaderData();
    lines(kParametersParserLog);
    // Three cases in one list: n has no default and stays at 0, the default 3 of m is stored as a
    // float, and a matrix description is passed over without a tweak or a log line.
    createTweaks({ { QStringLiteral("n"), DataType_Int, json(R"({"min": 0})") },
                     { QStringLiteral("m"), DataType_Float, json(R"({"default": 3})") },
                     { QStringLiteral("ignored"), DataType_Matrix4, {} } },
        fresh);
    EXPECT_EQ(tweaksOf(fresh), (QStringList { "DataTweakInt n 0", "DataTweakFloat m 3" }));
    EXPECT_EQ(lines(kParametersParserLog), QStringList { "2 @uniform 'n' : 'default' is required" });
}

TEST_F(TweaksCreationTest, NullTargetRunsTheExtraVisitorAlone)
{
    RecordingVisitor visitor;
    // The calls come in list order, and a byte array description arrives at the resource URL slot.
    createTweaks({ { QStringLiteral("a"), DataType_Float, {} }, { QStringLiteral("u"), DataType_ByteArray, {} },
                     { QStringLiteral("k"), DataType_Int3, {} }, { QStringLiteral("o"), DataType_Bool, {} } },
        Object(), &visitor);
    EXPECT_EQ(visitor.calls, (QStringList { "visitFloat a", "visitResourceUrl u", "visitInt3 k", "visitBool o" }));
    // Without creator nothing reads the defaults, so nothing is reported.
    EXPECT_TRUE(lines(kParametersParserLog).isEmpty());
}

TEST_F(TweaksCreationTest, ABadExistingTweakReachesTheCallerAndAFailingWalkIsLogged)
{
    // A target without "tweaks" fails while the creator reads the existing tweaks.
    const Object noTweaks = context->createObject("DisplacementTessellationData");
    // The exception comes before the walk over the descriptions has begun, and there it is passed
    // on to the caller, unlike the one below.
    EXPECT_THROW(createTweaks(xyDescs(), noTweaks), DataException);

    // An extra visitor raising in the walk: logged, the walk stops, the edits so far are applied.
    class Failing : public RecordingVisitor
    {
    public:
        // Replaces the recording version, so x passes without a trace and the throw happens at the
        // second description.
        void visitFloat(const QString& id, const QVariantMap&, ParameterErrorLog&) override
        {
            if (id == QLatin1String("y"))
                throw DataException("broken visitor");
        }
    } failing;
    const Object data = xyzData();
    lines(kParametersParserLog);
    {
        // The debug error goes through Qt's message stream.
        const ScopedMessageHandler handler;
        createTweaks(xyDescs(), data, &failing);
    }
    // x reset and y appended before the failure; the obsolete int y and z were not removed.
    EXPECT_EQ(tweaksOf(data),
        (QStringList { "DataTweakFloat x 0.1", "DataTweakInt y 7", "DataTweakFloat z 0.5", "DataTweakFloat y 2" }));
    // Debug streams reach the log as Qt messages carrying their channel.
    const QStringList logged = lines(QStringLiteral("Qt"));
    // Checked with ASSERT because the lines below index the first entry.
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].startsWith("5 \"[DBG ERROR][Parameters parser]\"")) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains("broken visitor")) << logged[0].toStdString();
}

TEST(GlslParameterTypes, TheTableHoldsTenRowsAlsoWhenFirstUsedByTwoThreads)
{
    // A small barrier: both threads count themselves in and spin until the count is 2, so that
    // their lookups start as close together as possible.
    std::atomic<int> ready { 0 };
    // DataType_Void is also the answer for an unknown type, so a lookup that finds nothing cannot
    // pass the check. The threads write to different elements and these are read after join(), so
    // no lock is needed.
    DataType seen[2] = { DataType_Void, DataType_Void };
    auto first = [&](int i) {
        ++ready;
        while (ready < 2) { }
        seen[i] = glslParameterType(QStringLiteral("sampler2D"));
    };
    std::thread a(first, 0), b(first, 1);
    a.join();
    b.join();
    EXPECT_EQ(seen[0], DataType_ByteArray);
    EXPECT_EQ(seen[1], DataType_ByteArray);
    // Ten names have a row in the table. The last two must give void: "mat4" has no row, and
    // "Float" shows that the case of the letters counts.
    const std::pair<const char*, DataType> rows[] = { { "float", DataType_Float }, { "vec2", DataType_Float2 },
        { "vec3", DataType_Float3 }, { "vec4", DataType_Float4 }, { "int", DataType_Int }, { "ivec2", DataType_Int2 },
        { "ivec3", DataType_Int3 }, { "ivec4", DataType_Int4 }, { "bool", DataType_Bool },
        { "sampler2D", DataType_ByteArray }, { "mat4", DataType_Void }, { "Float", DataType_Void } };
    for (const auto& [name, type] : rows)
        EXPECT_EQ(glslParameterType(QString::fromLatin1(name)), type) << name;
}

} // namespace
} // namespace Qvx::ShaderTweaksTest
