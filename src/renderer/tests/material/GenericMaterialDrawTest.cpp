// The generic material on real programs: shaders built into techniques from a shader resource, drawn through the
// renderable meshes and the render-list driver on llvmpipe. Failing shaders log what they found and draw exactly
// magenta; a fixture that declares every automatic uniform reads each value back from GL; the refresh bits choose
// what the upload sets; the user's tweaks reach their uniforms only from their own class. A PBR shader of our own
// on the GLSL library passes glslangValidator in all six variants and draws Debian's textured box: its image in the
// 2D view, its environment, its tweaks and its tessellated profile.
#include "archive/src/FileSystemArchive.h"
#include "data/src/DataContext.h"
#include "log/src/LogManager.h"
#include "oglutils/src/MeshWithLayout.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/QGLManager_.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "painteditor/src/ViewerSettingsDefaults.h"
#include "renderer/src/AutoUniforms.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/GenericMaterialImpl.h"
#include "renderer/src/RenderableMeshes.h"
#include "renderer/src/SkyBoxData.h"
#include "renderer/src/TexturesBinder.h"
#include "renderer/tests/MeshFixtures.h"
#include "renderer/tests/OffscreenTarget.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/ResourcesManager.h"
#include "shaders/src/ResourceShader.h"
#include "shaders/src/ShaderResources.h"
#include "shaders/src/TextureCache.h"
#include "shadertweaks/src/TweaksCreation.h"

#include <Eigen/LU>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSharedPointer>
#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace Qvx {
namespace {

using Impl = GenericMaterial::Impl_;
// Side of the square target in pixels. The centre pixel, the expected screen size and the
// sub-pixel offsets below are all derived from it.
constexpr int kSize = 32;

// Collects the material's messages in order of arrival and drops those of other channels, so that
// a test can compare the whole list without noise from unrelated code.
class MaterialLog : public ILogDelegate
{
public:
    void log(LogSeverity severity, const LogChannel& channel, const QString& message) override
    {
        // A message counts either by its channel or by the tag in its text, since the tag can
        // arrive through another channel.
        if (channel == QLatin1String("GenericMaterial") || message.contains(QLatin1String("[GenericMaterial]")))
            lines.push_back({ severity, message });
    }
    // Keeps the order of arrival, which lets a test compare the result with an exact list of
    // errors.
    std::vector<QString> of(LogSeverity severity) const
    {
        std::vector<QString> out;
        for (const auto& line : lines)
            if (line.first == severity)
                out.push_back(line.second);
        return out;
    }
    int count(const QString& part) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.second.contains(part) ? 1 : 0;
        return n;
    }
    std::vector<std::pair<LogSeverity, QString>> lines;
};

// Joins a GL context, a temporary shader folder, one quad and one material. A test writes a shader
// with shaderOf, gives it to the material, then calls prepare to inspect the render items or draw
// to get pixels. The meshes point at the fixture's material and texture set, so changes to either
// between draws need no new meshes.
class GenericMaterialDrawTest : public ::testing::Test
{
protected:
    // Registration has to come before the tests create data objects by class name. The derived
    // fixtures inherit this function, so it runs once for each suite in the program and must bear
    // being repeated.
    static void SetUpTestSuite()
    {
        PaintData::registerPaintDataClasses();
        registerViewerSettingsClasses();
    }

    void SetUp() override
    {
        initShaderResources();
        manager = std::make_unique<QGLManager_>();
        // Without a context the set-up stops here, before the log delegate and the message handler
        // are installed. TearDown tests the same condition to know how much there is to undo.
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        // Borrowed from the manager, so it is valid only until TearDown resets the manager.
        gl = manager->currentThreadContext().data;
        ASSERT_NE(gl, nullptr);
        folder = std::make_unique<FileSystemArchive>(QUrl::fromLocalFile(dir.path()), AbstractArchive::ReadWrite);
        ASSERT_TRUE(folder->mount());
        resourceContext = registry.createContext(QStringLiteral("shelf"), folder.get());
        LogManager_::instance()->stopBuffering();
        LogManager_::instance()->addDelegate(log);

        // One quad over the clip square, facing +z.
        const auto quad = makeMesh({ { Eigen::Vector3f(-1, -1, 0), Eigen::Vector3f(1, -1, 0), Eigen::Vector3f(1, 1, 0),
                                         Eigen::Vector3f(-1, 1, 0) },
            { { 0, 1, 2 }, { 0, 2, 3 } },
            { Eigen::Vector2f(0, 0), Eigen::Vector2f(1, 0), Eigen::Vector2f(1, 1), Eigen::Vector2f(0, 1) },
            std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 0, 1)),
            std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(1, 0, 0)),
            std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 1, 0)) });
        std::vector<RenderableMeshes::MeshEntry> entries(1);
        // The bounds are passed to this call and then set explicitly on the next line. In that
        // order the quad's known box, from (-1, -1, 0) to (1, 1, 0), stands whatever the call does
        // with its argument.
        entries[0].gpuMesh = OGLHelpers::createImportedMesh(quad.get(), entries[0].bounds);
        entries[0].bounds = { { -1.f, -1.f, 0.f, 1.f, 1.f, 0.f } };
        textures.setDefaultTextures();
        meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
        // The meshes keep pointers to the texture set and the material, both fixture members,
        // which is why TearDown can drop the meshes first.
        meshes->setMaterial(&material);

        target = std::make_unique<OffscreenTarget>(kSize);
        parameters.camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kSize, kSize));
        parameters.frame = &target->frame;
        parameters.camera.visibilityMask = 1; // a 3D pass: bit 3 would mark the 2D view
        // The previous handler is kept for two uses: recordDebug passes messages on to it, and
        // TearDown puts it back.
        previousHandler = qInstallMessageHandler(&GenericMaterialDrawTest::recordDebug);
    }

    // The debug streams reach the log through Qt's message handler, which the test main leaves to Qt.
    static void recordDebug(QtMsgType type, const QMessageLogContext& where, const QString& message)
    {
        // The function is static because Qt takes a plain function pointer with no user data. For
        // the same reason the recorded lines are static rather than a member of the fixture.
        debugLines().push_back(message);
        if (previousHandler)
            previousHandler(type, where, message);
    }
    // One list for the whole program, made at first use. Lines from one test would reach the next
    // if TearDown did not clear it, and a test that counts clears it again before the step it
    // measures.
    static std::vector<QString>& debugLines()
    {
        static std::vector<QString> lines;
        return lines;
    }
    // Counts lines, not occurrences: a line that contains the part twice still adds one.
    static int debugCount(const QString& part)
    {
        int n = 0;
        for (const QString& line : debugLines())
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    static inline QtMessageHandler previousHandler = nullptr;

    void TearDown() override
    {
        // Runs after a skipped set-up too. The stored handler is then null or the one an earlier
        // test found, and a null pointer restores Qt's default handler.
        qInstallMessageHandler(previousHandler);
        debugLines().clear();
        if (!manager || !manager->isInitialized())
            return;
        LogManager_::instance()->removeDelegate(log);
        // GL objects can only be freed while their context exists, so the meshes, shaders and
        // target go before the manager. Resetting the manager first would leave their destructors
        // without a context.
        meshes.reset();
        shaders.clear();
        target.reset();
        manager.reset();
        // No event loop runs between tests. Objects scheduled with deleteLater would pile up, so
        // their deletion is forced here, after the resets that may have scheduled them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file; callers assert
    // that the result is not empty.
    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Writes the code to the temporary folder and loads it from there as a shader resource. The
    // fixture owns the shader, so the returned pointer stays good until TearDown. Using a name
    // again overwrites the earlier file.
    ResourceShader* shaderOf(const QString& name, const QByteArray& code)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(code);
        // Closing flushes the code to disk before the loader opens the same path.
        file.close();
        shaders.push_back(ownShader(name, QUrl::fromLocalFile(file.fileName()), resourceContext, {}));
        return shaders.back().get();
    }

    // The items of one render call for `technique`.
    K7Renderer::DrawList prepare(K7Renderer::RenderTechnique technique = K7Renderer::Shading)
    {
        // Only collects render items; nothing is drawn. An item's program, primitive and refresh
        // bits can thus be examined before any upload.
        K7Renderer::DrawList list(technique);
        meshes->render(list, parameters, *gl);
        return list;
    }

    // Collects a fresh list on each call, so changes to the material, camera or tweaks since the
    // last draw are taken up. The result has four bytes per pixel.
    std::vector<uint8_t> draw() { return target->draw(prepare(), parameters.camera, passParameters, *gl); }

    // The ImageMagick pixel count that differs from a flat image of the colour.
    std::string differingPixels(const std::vector<uint8_t>& rgba, const char* flatColor)
    {
        const QString path = dir.filePath(QStringLiteral("drawn.ppm"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // A binary PPM: the header for 32 x 32 pixels with a maximum of 255, then three bytes for
        // each pixel. Alpha is left out, so it never counts as a difference.
        file.write(QByteArray("P6\n") + QByteArray::number(kSize) + ' ' + QByteArray::number(kSize) + "\n255\n");
        for (size_t i = 0; i < rgba.size(); i += 4)
            file.write(reinterpret_cast<const char*>(&rgba[i]), 3);
        file.close();
        QProcess compare;
        // The AE metric counts the pixels that differ, and "null:" discards the difference image.
        // The parentheses are arguments of their own because no shell is involved; they limit the
        // size option to the flat image.
        compare.start(QStringLiteral("compare"),
            { QStringLiteral("-metric"), QStringLiteral("AE"), path, QStringLiteral("("), QStringLiteral("-size"),
                QStringLiteral("%1x%1").arg(kSize), QStringLiteral("xc:%1").arg(QLatin1String(flatColor)),
                QStringLiteral(")"), QStringLiteral("null:") });
        EXPECT_TRUE(compare.waitForFinished(30000));
        // ImageMagick writes the metric to standard error. The text is \"0\" for an exact match
        // and \"1024\" when every pixel of the 32 x 32 target differs.
        return compare.readAllStandardError().trimmed().toStdString();
    }

    GLint location(const OglUtils::OglProgram& program, const char* name)
    {
        return glGetUniformLocation(program.id(), name);
    }

    std::unique_ptr<QGLManager_> manager;
    OglUtils::OglContextData* gl = nullptr;
    // The shader files and the drawn image go here; the folder is removed together with the
    // fixture.
    QTemporaryDir dir;
    ResourcesManager_ registry;
    std::unique_ptr<FileSystemArchive> folder;
    ResourceContext* resourceContext = nullptr;
    // Owns each shader made by shaderOf, because the material is only given a raw pointer.
    std::vector<Owner<ResourceShader>> shaders;
    QSharedPointer<MaterialLog> log = QSharedPointer<MaterialLog>::create();
    DataContext data;
    TexturesGroup textures;
    // Points at the textures declared above. The key 0x5157 is chosen to be recognisable: it comes
    // back as the uniform key of the render items.
    UvTileComponent textureSet { 0x5157ull, &textures };
    GenericMaterial material;
    std::unique_ptr<RenderableMeshes> meshes;
    std::unique_ptr<OffscreenTarget> target;
    K7Renderer::FrameRenderParameters passParameters;
    // The camera, frame and transform handed to each render call. Tests edit it before prepare or
    // draw.
    K7Renderer::DrawParameters parameters;
};

// The smallest working shader: no annotations and no vertex code, so that everything else comes
// from the skeleton.
const char kWhiteShade[] = "void shade(V2F inputs) { diffuseShadingOutput(vec3(1.0)); }\n";

// Every case must leave exactly the listed errors, in that order, and a flat magenta picture. The
// working shader at the end shows that the same material recovers from a failed one.
TEST_F(GenericMaterialDrawTest, FailingShadersLogWhatTheyFoundAndDrawMagenta)
{
    // The cases are an int declared for a float value, an unknown name, a channel joined by \"or\"
    // to a name that is no channel, and an annotation inside the vertex branch. The last one logs
    // nothing but the failure of the shader itself.
    const struct
    {
        const char* name;
        QByteArray code;
        std::vector<QString> errors;
    } cases[] = {
        { "int-fovy.glsl",
            QByteArray("//: param auto fovy\nuniform int wrong_fovy;\n"
                       "void shade(V2F inputs) { diffuseShadingOutput(vec3(float(wrong_fovy))); }\n"),
            { "Type mismatch for param auto 'fovy'. Actual compiled type 'int', expected type 'float'",
                "Creation of the shader int-fovy.glsl failed" } },
        { "foo.glsl",
            QByteArray("//: param auto foo\nuniform float foo_value;\n"
                       "void shade(V2F inputs) { diffuseShadingOutput(vec3(foo_value)); }\n"),
            { "Param auto 'foo' unknown.", "Creation of the shader foo.glsl failed" } },
        { "or-fovy.glsl",
            QByteArray("//: param auto channel_ao or fovy\nuniform sampler2D ao_or_fovy;\n"
                       "void shade(V2F inputs) { diffuseShadingOutput(texture(ao_or_fovy, inputs.tex_coord).rgb); }\n"),
            { "Param auto 'channel_ao or fovy' unknown.", "Creation of the shader or-fovy.glsl failed" } },
        { "vertex-annotation.glsl",
            QByteArray("#ifdef VERTEX_SHADER\n#define CUSTOM_COMPUTE_VERTEX_POSITION\n"
                       "//: param auto\nuniform float unnamed_value;\n"
                       "vec4 computeVertexPosition() { return mvp_matrix * in_position; }\n#else\n")
                + kWhiteShade + "#endif\n",
            { "Creation of the shader vertex-annotation.glsl failed" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both records grow over the loop, so each case starts from empty ones; otherwise the
        // exact comparison would see the errors of the case before.
        log->lines.clear();
        debugLines().clear();
        material.setShader(shaderOf(QString::fromLatin1(c.name), c.code));
        const std::vector<uint8_t> pixels = draw();
        EXPECT_EQ(log->of(LogSeverity::Error), c.errors);
        EXPECT_EQ(debugCount(QStringLiteral("successful")), 0);
        EXPECT_EQ(differingPixels(pixels, "#FF00FF"), "0");
        const Impl::Technique& t = material.impl().techniques[Impl::Plain][K7Renderer::Shading];
        // The technique keeps no program after a failure; the magenta comes from the separate
        // fallback program.
        EXPECT_EQ(t.program, nullptr);
        EXPECT_FALSE(t.needsBuild) << "a failed build is not retried";
    }

    // A working shader draws itself, and says so once.
    log->lines.clear();
    debugLines().clear();
    material.setShader(shaderOf(QStringLiteral("white.glsl"), kWhiteShade));
    const std::vector<uint8_t> pixels = draw();
    EXPECT_TRUE(log->of(LogSeverity::Error).empty());
    EXPECT_EQ(debugCount(QStringLiteral("[DBG INFO][GenericMaterial]")), 1);
    EXPECT_EQ(debugCount(QStringLiteral("Creation of the shader white.glsl successful")), 1);
    // All 1024 pixels differ from magenta, so the quad covers the whole target and no part of it
    // fell back.
    EXPECT_EQ(differingPixels(pixels, "#FF00FF"), std::to_string(kSize * kSize));
    draw();
    // The second draw uses the technique already built, so no further message appears.
    EXPECT_EQ(debugCount(QStringLiteral("successful")), 1);
}

TEST_F(GenericMaterialDrawTest, AVariantWithoutTessellationStagesIsCopiedIntoTheTessellatedProfile)
{
    material.setShader(shaderOf(QStringLiteral("white.glsl"), kWhiteShade));
    debugLines().clear();
    prepare(K7Renderer::Visibility); // builds the shading technique first
    // One message for the shading technique and one for the visibility technique that was asked
    // for.
    EXPECT_EQ(debugCount(QStringLiteral("Creation of the shader white.glsl successful")), 2);
    const Impl::Technique& plain = material.impl().techniques[Impl::Plain][K7Renderer::Visibility];
    ASSERT_NE(plain.program, nullptr);
    EXPECT_FALSE(plain.tessellated);

    // Turning displacement on selects the tessellated profile. The white shader has no
    // tessellation stages for this technique, so the plain result is taken over.
    material.impl().displacementTessellation = DisplacementTessellationSettings { 0, 0.5f, 0, 4.f, 64.f, true };
    const K7Renderer::DrawList list = prepare(K7Renderer::Visibility);
    const Impl::Technique& copy = material.impl().techniques[Impl::Tessellated][K7Renderer::Visibility];
    // The pointers are equal: the program is shared, not built a second time.
    EXPECT_EQ(copy.program, plain.program);
    EXPECT_EQ(copy.parameters.size(), plain.parameters.size());
    EXPECT_FALSE(copy.needsBuild);
    // The copy says nothing, and needs no tessellated shading technique.
    EXPECT_EQ(debugCount(QStringLiteral("successful")), 2);
    EXPECT_TRUE(material.impl().techniques[Impl::Tessellated][K7Renderer::Shading].needsBuild);
    ASSERT_EQ(list.buckets[2].size(), 1u);
    // A program without tessellation stages has to be drawn as triangles even in this profile;
    // patches need an evaluation stage.
    EXPECT_EQ(list.buckets[2][0].primitive, uint32_t(GL_TRIANGLES));
    EXPECT_EQ(list.buckets[2][0].refreshMask & 2u, 2u) << "the visibility technique always refreshes the alpha test";
}

// The material is left without a shader. The program is noted after the first draw, and a second
// render call must return that very pointer.
TEST_F(GenericMaterialDrawTest, NoShaderDrawsTheFallbackAndReusesIt)
{
    const std::vector<uint8_t> pixels = draw();
    EXPECT_EQ(differingPixels(pixels, "#FF00FF"), "0");
    const OglUtils::OglProgram* fallback = material.impl().fallbackProgram;
    ASSERT_NE(fallback, nullptr);
    const K7Renderer::DrawList list = prepare();
    ASSERT_EQ(list.buckets[2].size(), 1u);
    EXPECT_EQ(list.buckets[2][0].program, fallback);
    EXPECT_EQ(list.buckets[2][0].primitive, uint32_t(GL_TRIANGLES));
    // The key of the fixture's texture set, carried through to the item.
    EXPECT_EQ(list.buckets[2][0].uniformKey, 0x5157u);
}

// A user shader that declares every automatic uniform as "u_<name>" and uses each, so none is optimised away.
QByteArray allAutosShader()
{
    // Builds two texts in step, the declarations and the statements that use them. For fovy they
    // are an annotation with \"uniform float u_fovy;\" and the statement \"s += u_fovy;\". The
    // names come from the table itself, so a new entry is covered without a change here.
    QByteArray declarations;
    QByteArray uses;
    for (const AutoUniform& entry : kAutoUniforms) {
        const QByteArray name = entry.name.toLatin1();
        if (name == "uvtile_reference_sampler")
            continue; // bound by its fixed name, which the skeleton declares
        const QByteArray u = "u_" + name;
        const QByteArray type = GenericMaterialIndexes::glslTypeName(entry.type).toLatin1();
        declarations += "//: param auto " + name + "\nuniform " + type + " " + u + ";\n";
        // Each type needs its own way of becoming a float. One component is enough to keep a
        // vector or matrix active; a uniform that is never read may be dropped by the linker and
        // would then have no location.
        switch (entry.type) {
        case GL_FLOAT:
            uses += "  s += " + u + ";\n";
            break;
        case GL_BOOL:
            uses += "  s += " + u + " ? 1.0 : 0.0;\n";
            break;
        case GL_INT:
        case GL_UNSIGNED_INT:
            uses += "  s += float(" + u + ");\n";
            break;
        case GL_FLOAT_VEC2:
        case GL_FLOAT_VEC3:
        case GL_FLOAT_VEC4:
            uses += "  s += " + u + ".x;\n";
            break;
        case GL_INT_VEC2:
        case GL_UNSIGNED_INT_VEC2:
            uses += "  s += float(" + u + ".x) + float(" + u + ".y);\n";
            break;
        case GL_FLOAT_MAT4:
            uses += "  s += " + u + "[0][0];\n";
            break;
        case GL_SAMPLER_2D:
            uses += "  s += texture(" + u + ", inputs.tex_coord).r;\n";
            break;
        case GL_UNSIGNED_INT_SAMPLER_2D:
            uses += "  s += float(texture(" + u + ", inputs.tex_coord).r);\n";
            break;
        default:
            // A type not handled above fails the test by name, instead of leaving a uniform
            // declared but unused.
            ADD_FAILURE() << name.constData();
        }
    }
    // Used without a declaration here, because the loop skipped the one that the skeleton already
    // makes.
    uses += "  s += texture(uvtile_reference_sampler, inputs.tex_coord).r;\n";
    // The sum must reach the output or the uniforms could be optimised away. The factor is tiny
    // but not zero, since a product with zero could be removed along with them.
    return declarations + "void shade(V2F inputs)\n{\n  float s = 0.0;\n" + uses
        + "  diffuseShadingOutput(vec3(s * 1e-9));\n}\n";
}

// Fills a matrix with reproducible values that differ between seeds, so a mix-up of two matrices
// or of rows and columns shows. Diagonal entries (i = 0, 5, 10, 15) get 3 added and lie between 2
// and 4, the others between -1 and 1; the test also takes inverses.
Eigen::Matrix4f sampleMatrix(float seed)
{
    Eigen::Matrix4f m;
    for (int i = 0; i < 16; ++i)
        m.data()[i] = std::sin(seed + float(i) * 1.3f) + (i % 5 == 0 ? 3.0f : 0.0f);
    return m;
}

// Lists the elements column by column, Eigen's default storage and the order in which GL returns a
// matrix.
std::vector<float> values(const Eigen::Matrix4f& m)
{
    return std::vector<float>(m.data(), m.data() + 16);
}

TEST_F(GenericMaterialDrawTest, EveryAutomaticUniformReadsBackItsValue)
{
    // A fixed snapshot: camera, material inputs, draw context, environment, pass resources.
    Eigen::Matrix4f view = Eigen::Matrix4f::Identity();
    // The axis is normalised because an angle-axis rotation needs a unit vector; otherwise the
    // block would not be a pure rotation.
    view.block<3, 3>(0, 0) = Eigen::AngleAxisf(0.4f, Eigen::Vector3f(0.2f, 1.f, 0.1f).normalized()).toRotationMatrix();
    view.block<3, 1>(0, 3) = Eigen::Vector3f(0.5f, -1.f, -6.f);
    const Eigen::Matrix4f projection = sampleMatrix(0.3f);
    Eigen::Matrix4f model = Eigen::Matrix4f::Identity();
    model.block<3, 1>(0, 3) = Eigen::Vector3f(1.f, 2.f, 3.f);
    parameters.camera.view = view;
    parameters.camera.projection = projection;
    parameters.camera.aspect = 1.5f;
    parameters.camera.fovY = 0.7f;
    parameters.transform = model;

    material.setSelectionState(2);
    material.setShadowsEnabled(true);
    // Given in percent: 40 arrives in the shader as 0.4.
    material.setShadowOpacity(40.f);
    // Setting 1 is expected as a y coefficient of -1, not as the number itself.
    material.setNormalMapSyscoord(1);
    material.setTangentSpaceMode(1);
    // The first five values differ so that each can be told apart in the uniforms: displacement
    // source 3, amount 0, mode 2, subdivision count 5 and edge length value 12.
    material.impl().displacementTessellation = DisplacementTessellationSettings { 3, 0.f, 2, 5.f, 12.f, true };
    meshes->setNormalMapBlending(5);
    meshes->setAoMapBlending(6);
    meshes->setSceneRadius(3.f);
    meshes->setLodBias(0.25f);
    meshes->setAnisotropyLog2(2);

    EnvironmentMap map;
    map.texture = OGLHelpers::defaultTexture(1);
    map.maxLod = 7;
    // The sky below is turned by 0.25, a quarter turn, which carries this ray from +x to -z. The
    // weight 0.5 is untouched, hence the expected main light (0, 0, -1, 0.5).
    map.lightRays = { LightRay { 1.f, 0.f, 0.f, 0.5f } };
    // QMatrix4x4 reads its array row by row while Eigen stores columns, so the constructor yields
    // the transpose; transposing again restores the sample matrix.
    map.irradiance.red = QMatrix4x4(sampleMatrix(1.f).data()).transposed();
    map.irradiance.green = QMatrix4x4(sampleMatrix(2.f).data()).transposed();
    map.irradiance.blue = QMatrix4x4(sampleMatrix(3.f).data()).transposed();
    SkyBoxData sky { map, 1.f, 1.5f, 0.25f, 0.f };
    material.setEnvironment(&sky);

    GLuint passTextures[3];
    glGenTextures(3, passTextures);
    for (GLuint t : passTextures) {
        glBindTexture(GL_TEXTURE_2D, t);
        // Storage without contents is enough, since only the names of the textures bound later are
        // compared.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // Shadow mask, random seed 5, scattering colour, scattering depth and 9 samples, as the
    // expected tables below read them back.
    passParameters = { GLint(passTextures[0]), 5, GLint(passTextures[1]), GLint(passTextures[2]), 9 };

    material.setShader(shaderOf(QStringLiteral("all-autos.glsl"), allAutosShader()));
    const K7Renderer::DrawList list = prepare();
    // The streamed message is evaluated only when the assertion fails, and the list then has a
    // first element.
    ASSERT_TRUE(log->of(LogSeverity::Error).empty()) << log->of(LogSeverity::Error).front().toStdString();
    ASSERT_EQ(list.buckets[2].size(), 1u);
    // A reference into the list, which must stay alive until the uniforms have been set.
    const K7Renderer::RenderItem& item = list.buckets[2][0];
    ASSERT_NE(item.program, material.impl().fallbackProgram);
    ASSERT_NE(item.program, nullptr);
    EXPECT_EQ(item.refreshMask, 4u | 1u | 2u) << "facing passes and the alpha test";

    const Eigen::Matrix4f toWorld = view.inverse();
    const Eigen::Vector3f eye = toWorld.block<3, 1>(0, 3);
    // The forward axis is taken through a point 100000 units ahead with the eye position added.
    // The eye is about 6 units from the origin, so this turns the direction by less than 0.0001
    // from the pure axis.
    const Eigen::Vector3f direction = (toWorld.block<3, 3>(0, 0) * Eigen::Vector3f(0, 0, -100000.f) + eye).normalized();
    // The jitter is the fractional part of 0.5 plus a multiple of the seed. For seed 5, 3.7744 +
    // 0.5 leaves about 0.2744 in x, and 2.8492 + 0.5 leaves about 0.3492 in y. Scaled by (2j - 1)
    // / 32 the offsets are about -0.0141 and -0.0094, within half a pixel of the 32-pixel target.
    const float jx = 0.7548777f * 5.f + 0.5f - std::floor(0.7548777f * 5.f + 0.5f);
    const float jy = 0.5698403f * 5.f + 0.5f - std::floor(0.5698403f * 5.f + 0.5f);
    // Keyed by the table's name without the \"u_\" prefix. Integers and booleans are written as
    // floats too, because GL converts them when they are read back as floats.
    const std::map<std::string, std::vector<float>> expected = {
        { "ao_blending_mode", { 6 } },
        { "aspect_ratio", { 1.5f } },
        { "camera_proj_matrix", values(projection) },
        { "camera_proj_matrix_inverse", values(projection.inverse()) },
        { "camera_view_matrix", values(view) },
        { "camera_view_matrix_inverse", values(toWorld) },
        { "camera_view_matrix_it", values(toWorld.transpose()) },
        { "conversion_linear_to_srgb", { 1 } },
        { "displacement_select", { 3 } },
        { "dither", { 1 } },
        { "environment_exposure", { 1.5f } },
        { "environment_irrad_mat_blue", values(sampleMatrix(3.f)) },
        { "environment_irrad_mat_green", values(sampleMatrix(2.f)) },
        { "environment_irrad_mat_red", values(sampleMatrix(1.f)) },
        { "environment_max_lod", { 7 } },
        { "environment_rotation", { 0.25f } },
        { "facing", { -1 } },
        { "fovy", { 0.7f } },
        { "is_2d_view", { 0 } },
        { "is_perspective_projection", { 1 } },
        { "main_light", { 0.f, 0.f, -1.f, 0.5f } },
        { "material_lod_check_needed", { 0 } },
        { "mvp_matrix", values(projection * view * model) },
        { "mvp_matrix_inverse", values((projection * view * model).inverse()) },
        { "normal_blending_mode", { 5 } },
        { "normal_y_coeff", { -1 } },
        { "per_frag_binormal", { 1 } },
        { "random_seed", { 5 } },
        { "scene_original_radius", { 3 } },
        { "screen_size", { 32.f, 32.f, 1.f / 32.f, 1.f / 32.f } },
        { "selection_edited", { 1 } },
        { "selection_enable", { 1 } },
        { "shadow_mask_enable", { 1 } },
        { "shadow_mask_opacity", { 0.4f } },
        { "sss_nb_samples", { 9 } },
        { "sub_pixel_offset", { (2.f * jx - 1.f) / 32.f, (2.f * jy - 1.f) / 32.f } },
        { "tess_displacement_amount", { 0 } },
        { "tess_edge_invlength", { 12 } },
        { "tess_mode", { 2 } },
        { "tess_subdivision_count", { 5 } },
        { "uvtile_indices", { 2147483647.f, 2147483647.f } },
        { "uvtile_inverse_size", { 1, 1 } },
        { "uvtile_lod_bias", { 0.25f } },
        { "uvtile_size", { 1, 1 } },
        { "visibility_size_log2", { 1, 1 } },
        { "visibility_uvtile_index", { 0 } },
        { "world_camera_direction", { direction.x(), direction.y(), direction.z() } },
        { "world_eye_position", { eye.x(), eye.y(), eye.z() } },
    };
    const GLuint blueNoise = textures.texture(TexturesGroup::AdditionalKeys::BlueNoise).glTexture().id;
    // Samplers are checked by the GL name of the texture that ends up bound, since the unit number
    // is free to change.
    const std::map<std::string, GLuint> expectedTextures = {
        { "shadow_mask", passTextures[0] },
        { "sss_diffuse", passTextures[1] },
        { "sss_depth", passTextures[2] },
        { "texture_blue_noise", blueNoise },
        { "texture_environment", map.texture->id() },
        { "uvtile_reference_sampler", OGLHelpers::defaultTexture(6)->id() },
    };

    OglUtils::OglProgram::Binder binder(*item.program);
    K7Renderer::TexturesBinder bound;
    // Facing -1, the alpha test on, and change bits 7, which let the upload set all three groups
    // of uniforms.
    K7Renderer::RendererParameters rp { &target->frame, &parameters.camera, &passParameters, -1, true, 7 };
    item.setUniforms(binder, bound, rp);

    const GLuint program = item.program->id();
    int checked = 0;
    for (const AutoUniform& entry : kAutoUniforms) {
        const std::string name = entry.name.toStdString();
        SCOPED_TRACE(name);
        const std::string uniform = name == "uvtile_reference_sampler" ? name : "u_" + name;
        const GLint where = glGetUniformLocation(program, uniform.c_str());
        // An entry without a location was not active in the linked program, so its value could not
        // be checked at all.
        ASSERT_NE(where, -1);
        if (const auto found = expected.find(name); found != expected.end()) {
            float got[16] = {};
            glGetUniformfv(program, where, got);
            // The tolerance is relative above 1 and absolute below: 0.00001 for an opacity of 0.4,
            // but about 21475 for the tile index 2147483647, which a float cannot hold exactly.
            for (size_t i = 0; i < found->second.size(); ++i)
                EXPECT_NEAR(got[i], found->second[i], 1e-5f * std::max(1.f, std::fabs(found->second[i]))) << i;
            ++checked;
        } else if (const auto texture = expectedTextures.find(name); texture != expectedTextures.end()) {
            // A sampler uniform holds a texture unit. The test makes that unit active, asks which
            // 2D texture is bound there, and then returns to unit 0.
            GLint unit = -1;
            glGetUniformiv(program, where, &unit);
            ASSERT_GE(unit, 0);
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            GLint boundName = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundName);
            glActiveTexture(GL_TEXTURE0);
            EXPECT_EQ(GLuint(boundName), texture->second);
            ++checked;
        }
    }
    // 48 values and 6 textures. An entry in neither table passes through the loop uncounted, so
    // this total is what reveals a new or renamed one.
    EXPECT_EQ(checked, 54) << "every entry but the mask sampler of the pool (name 0: the default texture)";
    GLint alphaTest = -1;
    glGetUniformiv(program, glGetUniformLocation(program, "qvx_alpha_test"), &alphaTest);
    // Not an entry of the automatic table; its value follows the alpha flag in the renderer
    // parameters.
    EXPECT_EQ(alphaTest, 1);
    // The texture bindings are given up before the pass textures are deleted.
    bound.clear();
    glDeleteTextures(3, passTextures);
}

// Calls the upload of one item with different change bits. Known wrong values are written first,
// so a uniform that the upload skips still shows them.
TEST_F(GenericMaterialDrawTest, RefreshBitsChooseWhatTheUploadSets)
{
    material.setShader(shaderOf(QStringLiteral("refresh.glsl"),
        "//: param auto fovy\nuniform float u_fovy;\n//: param auto facing\nuniform int u_facing;\n"
        "//: param auto main_light\nuniform vec4 u_light;\n"
        "void shade(V2F inputs) { diffuseShadingOutput(vec3(u_fovy + float(u_facing)) + u_light.xyz); }\n"));
    parameters.camera.fovY = 0.7f;
    const K7Renderer::DrawList list = prepare();
    ASSERT_EQ(list.buckets[2].size(), 1u);
    const K7Renderer::RenderItem& item = list.buckets[2][0];
    const GLuint program = item.program->id();
    OglUtils::OglProgram::Binder binder(*item.program);
    K7Renderer::TexturesBinder bound;
    const GLint fovy = glGetUniformLocation(program, "u_fovy");
    const GLint facing = glGetUniformLocation(program, "u_facing");
    const GLint alpha = glGetUniformLocation(program, "qvx_alpha_test");
    ASSERT_NE(fovy, -1);
    ASSERT_NE(facing, -1);
    ASSERT_NE(alpha, -1);

    // Each row gives the bits and the three values expected afterwards. With bits 4, for example,
    // fovy becomes 0.7 while facing keeps the preset 9 and the alpha test the preset 0.
    const struct
    {
        uint32_t changes;
        float fovy;
        int facing;
        int alpha;
    } rows[] = {
        { 1, -5.f, -1, 0 }, // only facing
        { 2, -5.f, 9, 1 }, // only the alpha test
        { 4, 0.7f, 9, 0 }, // every declared uniform but those two
        { 7, 0.7f, -1, 1 },
        { 0, -5.f, 9, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.changes);
        // The presets -5, 9 and 0 differ from the values an upload would write: 0.7, -1 and 1.
        // They are restored for each row, because uniforms keep their values between uploads.
        glUniform1f(fovy, -5.f);
        glUniform1i(facing, 9);
        glUniform1i(alpha, 0);
        K7Renderer::RendererParameters rp { &target->frame, &parameters.camera, &passParameters, -1, true,
            row.changes };
        item.setUniforms(binder, bound, rp);
        float gotFovy = 0;
        GLint gotFacing = 0, gotAlpha = 0;
        glGetUniformfv(program, fovy, &gotFovy);
        glGetUniformiv(program, facing, &gotFacing);
        glGetUniformiv(program, alpha, &gotAlpha);
        EXPECT_EQ(gotFovy, row.fovy);
        EXPECT_EQ(gotFacing, row.facing);
        EXPECT_EQ(gotAlpha, row.alpha);
        bound.clear();
    }
    // Without an environment the main light is zero.
    const GLint light = glGetUniformLocation(program, "u_light");
    ASSERT_NE(light, -1);
    // The light starts out non-zero, so reading zeros proves that the upload wrote them.
    glUniform4f(light, 1.f, 2.f, 3.f, 4.f);
    K7Renderer::RendererParameters all { &target->frame, &parameters.camera, &passParameters, 1, false, 7 };
    item.setUniforms(binder, bound, all);
    float gotLight[4] = { 9.f, 9.f, 9.f, 9.f };
    glGetUniformfv(program, light, gotLight);
    EXPECT_EQ(std::vector<float>(gotLight, gotLight + 4), std::vector<float>(4, 0.f));
    // An environment whose map has no light ray: zero as well.
    EnvironmentMap noRays;
    SkyBoxData sky { noRays, 1.f, 1.f, 0.3f, 0.f };
    material.setEnvironment(&sky);
    // A new list is prepared so that its item reflects the environment just set. The shader is
    // unchanged, and the read below still asks the first item's program.
    const K7Renderer::DrawList again = prepare();
    glUniform4f(light, 1.f, 2.f, 3.f, 4.f);
    again.buckets[2][0].setUniforms(binder, bound, all);
    glGetUniformfv(program, light, gotLight);
    EXPECT_EQ(std::vector<float>(gotLight, gotLight + 4), std::vector<float>(4, 0.f));
    bound.clear();
}

TEST_F(GenericMaterialDrawTest, TweaksReachTheirUniformsOnlyFromTheirOwnClass)
{
    material.setShader(shaderOf(QStringLiteral("tweaks.glsl"),
        "//: param custom { \"default\": 0.5, \"label\": \"Gain\" }\nuniform float gain;\n"
        "//: param custom { \"default\": [0, 0, 0], \"label\": \"Tint\" }\nuniform vec3 tint;\n"
        "//: param custom { \"default\": 1, \"label\": \"Steps\" }\nuniform int steps;\n"
        "//: param custom { \"default\": true, \"label\": \"On\" }\nuniform bool enabled;\n"
        "void shade(V2F inputs) { diffuseShadingOutput(enabled ? tint * gain * float(steps) : vec3(0.0)); }\n"));
    // Declared outside the lambda, which stores the latest gain tweak in it; the last step of the
    // test edits the value through this handle.
    Object gain;
    // Makes a fresh set of tweaks on each call. The flag decides whether \"tint\" has the class
    // that fits a vec3 or the four-component one.
    auto shaderData = [&](bool rightTint) {
        Object made = data.createObject("ShaderData");
        auto tweak = [&](const char* cls, const char* identifier, const Primitive& value) {
            Object t = data.createObject(cls);
            t.setPrimitive("identifier", Primitive(std::string(identifier)));
            t.setPrimitive("value", value);
            made.appendObject("tweaks", t);
            return t;
        };
        gain = tweak("DataTweakFloat", "gain", Primitive(1.0f));
        if (rightTint)
            tweak("DataTweakFloat3", "tint", Primitive(PaintData::Float3(0.5f, 0.25f, 1.f)));
        else
            tweak("DataTweakFloat4", "tint", Primitive(PaintData::Float4(1.f, 1.f, 1.f, 1.f)));
        tweak("DataTweakInt", "steps", Primitive(int32_t(1)));
        tweak("DataTweakBool", "enabled", Primitive(true));
        // This is the label of the gain parameter, and it differs from the identifier only in
        // case. Were it matched by label or without regard to case, its 0 would turn the picture
        // black and the checks for brightness would fail.
        tweak("DataTweakFloat", "Gain", Primitive(0.0f)); // another identifier
        return made;
    };
    // The byte offset of pixel (16, 16): (16 * 32 + 16) * 4 = 2112. That byte is red, and the one
    // two further on is blue.
    const size_t centre = size_t((kSize / 2 * kSize + kSize / 2) * 4);

    // A float4 tweak leaves the vec3 at its link-time value (black): nothing lit.
    material.setShaderData(shaderData(false));
    std::vector<uint8_t> pixels = draw();
    EXPECT_LE(pixels[centre], 1);
    EXPECT_LE(pixels[centre + 2], 1);
    material.setShaderData(shaderData(true));
    pixels = draw();
    const uint8_t half = pixels[centre];
    // Red is 0.5 * 1 * 1 in linear light, which sRGB encodes as about 0.735, or 188 of 255. Blue
    // is 1 and so close to 255.
    EXPECT_NEAR(half, 188, 3) << "0.5 linear in sRGB";
    EXPECT_GE(pixels[centre + 2], 254);
    // Editing a tweak changes the pixels of the next draw.
    gain.setPrimitive("value", Primitive(0.5f));
    pixels = draw();
    // Half the gain makes red 0.25 linear, about 137 when encoded, and blue about 188. Both limits
    // leave room for rounding.
    EXPECT_LT(pixels[centre], half - 20);
    EXPECT_LT(pixels[centre + 2], 250);
}

// The renderer tests' own PBR shader on the GLSL library, on Debian's textured box.
class PbrBoxTest : public GenericMaterialDrawTest
{
protected:
    void SetUp() override
    {
        GenericMaterialDrawTest::SetUp();
        // A skip or fatal failure in the base only returns from the base function, so this one has
        // to look for it before using the context.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (!QFile::exists(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf")))
            GTEST_SKIP() << "assimp-testmodels is not installed";
        boxFolder = std::make_unique<FileSystemArchive>(
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder)), AbstractArchive::ReadOnly);
        ASSERT_TRUE(boxFolder->mount());
        scene = std::make_unique<Owner<ResourceScene>>(ownScene(QStringLiteral("box"),
            QUrl::fromLocalFile(QString::fromLatin1(kBoxFolder) + QStringLiteral("/BoxTextured.gltf"))));
        std::vector<ViewportMaterialMeshes> groups;
        {
            // The read lock covers both the look at the scene and the conversion into meshes. The
            // groups are declared outside the block and remain after the lock is released.
            ResourceLockGuard guard(ResourceLockGuard::Read, scene->get());
            ASSERT_NE((*scene)->scene(), nullptr);
            groups = buildViewportMeshes(*scene->get());
        }
        ASSERT_EQ(groups.size(), 1u);
        // Replaces the quad of the base fixture by the box. One material in the model means one
        // group, so its parts are all there is to draw.
        meshes = std::make_unique<RenderableMeshes>(std::move(groups[0].parts), &textureSet);
        meshes->setMaterial(&material);

        // The model's own image as the base-colour channel of the texture set.
        image.load(QString::fromLatin1(kBoxFolder) + QStringLiteral("/CesiumLogoFlat.png"));
        ASSERT_FALSE(image.isNull());
        // The same picture is loaded twice: as a GL texture for the shader, and as an image in
        // memory against which the drawn pixels are compared.
        baseColor = OGLHelpers::textureFromImageUrl(
            QString::fromLatin1(kBoxFolder) + QStringLiteral("/CesiumLogoFlat.png"), 0);
        ASSERT_TRUE(baseColor);
        const TextureAutoName parsed
            = parseTextureAutoName(QStringLiteral("channel_basecolor"), QStringLiteral("basecolor_tex.tex"));
        ASSERT_TRUE(parsed.key);
        // The key is parsed from the same automatic name that the shader uses, so that its
        // base-colour parameter finds this texture.
        textures.insert(*parsed.key, baseColor);

        map.irradiance = IrradianceMatrices();
        sky = SkyBoxData { map, 1.f, 1.f, 0.f, 0.f };
        // The material is given a pointer, so later edits of `sky` show in the next draw. `map`
        // was copied into it, and changing that member afterwards has no effect.
        material.setEnvironment(&sky);
        pbrCode = readFile(QString::fromLatin1(LIMNEX_TEST_DATA_DIR) + QStringLiteral("/pbr-test.glsl"));
        ASSERT_FALSE(pbrCode.isEmpty());
    }
    void TearDown() override
    {
        // The box's GL objects are dropped before the base function destroys the context. After a
        // skipped set-up these pointers are empty and the resets do nothing.
        meshes.reset();
        baseColor.reset();
        scene.reset();
        GenericMaterialDrawTest::TearDown();
    }

    // Tweak values of the shader's two custom parameters.
    Object tweaks(float gain)
    {
        // Only the gain varies. The glow is set to black, so emission adds no light to the
        // measured brightness.
        Object made = data.createObject("ShaderData");
        Object t = data.createObject("DataTweakFloat");
        t.setPrimitive("identifier", Primitive(std::string("albedo_gain")));
        t.setPrimitive("value", Primitive(gain));
        made.appendObject("tweaks", t);
        Object glow = data.createObject("DataTweakFloat3");
        glow.setPrimitive("identifier", Primitive(std::string("glow")));
        glow.setPrimitive("value", Primitive(PaintData::Float3(0.f, 0.f, 0.f)));
        made.appendObject("tweaks", glow);
        return made;
    }

    // Luminance of the pixels the box covers (not the black background), row 0 at the bottom.
    static double meanCovered(const std::vector<uint8_t>& rgba)
    {
        // Averages the sum of the three channels, so results run from 0 to 765 and a grey of 100
        // counts as 300. A sum of 3 or less is taken as background. With no covered pixel the
        // result is 0 instead of a division by zero.
        double sum = 0;
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            const int l = rgba[i] + rgba[i + 1] + rgba[i + 2];
            if (l > 3) {
                sum += l;
                ++n;
            }
        }
        return n ? sum / n : 0.0;
    }

    static constexpr const char* kBoxFolder = "/usr/share/assimp/models/glTF2/BoxTextured-glTF";
    std::unique_ptr<FileSystemArchive> boxFolder;
    // Wrapped in a pointer so that it can stay empty until the installed model is found, and be
    // released in TearDown at a chosen moment.
    std::unique_ptr<Owner<ResourceScene>> scene;
    QImage image;
    OGLHelpers::SharedTexture baseColor;
    EnvironmentMap map;
    SkyBoxData sky;
    QByteArray pbrCode;
};

TEST_F(PbrBoxTest, EverySkeletonVariantPassesGlslang)
{
    ResourceShader* shader = shaderOf(QStringLiteral("pbr-test.glsl"), pbrCode);
    // Held for the whole loop, because each set of sources is read by reference from the shader.
    const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
    // glslangValidator tells the stage from the file's extension. The order matches the index of
    // the stage in the descriptions: 0 is the vertex stage, 4 the fragment stage.
    const char* const extensions[5] = { "vert", "tesc", "tese", "geom", "frag" };
    for (int variant = 0; variant < 6; ++variant) {
        SCOPED_TRACE(variant);
        const OGLHelpers::ShaderDescriptions& sources = shader->program(variant, 0);
        ASSERT_FALSE(sources[0].source.isEmpty());
        ASSERT_FALSE(sources[4].source.isEmpty());
        // Index 2 is the tessellation evaluation stage. Variant 2 is expected to lack it, and the
        // other five to have it.
        EXPECT_EQ(!sources[2].source.isEmpty(), variant != 2) << "tessellated where the skeleton has the stages";
        // With this option the stages are linked together, so mismatched inputs and outputs
        // between stages are found as well as errors within one.
        QStringList files { QStringLiteral("-l") };
        for (int stage = 0; stage < 5; ++stage) {
            if (sources[size_t(stage)].source.isEmpty())
                continue;
            // The variant number keeps the files of the six rounds apart, as in v0.vert and
            // v5.frag.
            const QString path
                = dir.filePath(QStringLiteral("v%1.%2").arg(variant).arg(QLatin1String(extensions[stage])));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The file object is destroyed at the end of this round, which writes its contents out
            // before the validator starts.
            file.write(sources[size_t(stage)].source.toUtf8());
            files << path;
        }
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"), files);
        ASSERT_TRUE(validator.waitForFinished(60000));
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
    }
}

TEST_F(PbrBoxTest, DrawsItsImageTheEnvironmentAndItsTweaks)
{
    material.setShader(shaderOf(QStringLiteral("pbr-test.glsl"), pbrCode), tweaks(1.f));

    // The 2D view lays the faces out on their UVs: the drawn texels follow the model's image.
    parameters.camera.visibilityMask = 8;
    // Together the scale and offset map a UV coordinate to 2 * uv - 1: 0 goes to -1, 0.5 to 0 and
    // 1 to 1, so the unit square fills the clip square.
    parameters.camera.projection = Eigen::Matrix4f::Identity();
    parameters.camera.projection.block<2, 2>(0, 0) *= 2.f;
    parameters.camera.projection.block<2, 1>(0, 3) = Eigen::Vector2f(-1.f, -1.f);
    std::vector<uint8_t> flat = draw();
    EXPECT_TRUE(log->of(LogSeverity::Error).empty());
    ASSERT_NE(differingPixels(flat, "#FF00FF"), "0");
    // Stretched to the size of the target, whatever its proportions, so that pixel (x, y) of the
    // drawing has its counterpart at (x, y) of the image.
    const QImage scaled = image.convertToFormat(QImage::Format_RGBA8888)
                              .scaled(kSize, kSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Running sums for the correlation of drawn and expected brightness over the covered pixels.
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint8_t* p = &flat[size_t((y * kSize + x) * 4)];
            const double drawn = p[0] + p[1] + p[2];
            if (drawn <= 3)
                continue;
            const QRgb texel = scaled.pixel(x, y);
            const double expected = qRed(texel) + qGreen(texel) + qBlue(texel);
            sx += drawn;
            sy += expected;
            sxx += drawn * drawn;
            syy += expected * expected;
            sxy += drawn * expected;
            ++n;
        }
    // More than 256 of the 1024 pixels must be covered, or a good correlation over a few of them
    // would say little.
    ASSERT_GT(n, kSize * kSize / 4);
    // Pearson's correlation ignores a constant factor or offset, so the lighting may brighten or
    // dim the picture as a whole; only the pattern has to follow the image.
    const double correlation = (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
    EXPECT_GT(correlation, 0.9);

    // Seen from +x, the face towards a bright +x environment is brighter than towards a bright -x one.
    parameters.camera.visibilityMask = 1;
    const ecs::CameraProjection perspective = K7Renderer::makePerspective(0.8f, 1.f, 0.1f, 20.f);
    // Assigns just the projection part of the camera. The viewport, visibility mask and view
    // matrix keep their values.
    static_cast<ecs::CameraProjection&>(parameters.camera) = perspective;
    Eigen::Matrix4f eye = Eigen::Matrix4f::Identity();
    // A quarter turn about y swings the camera's forward axis from -z to -x. From (3, 0, 0) it
    // then looks at the origin.
    eye.block<3, 3>(0, 0) = Eigen::AngleAxisf(float(M_PI / 2), Eigen::Vector3f::UnitY()).toRotationMatrix();
    eye.block<3, 1>(0, 3) = Eigen::Vector3f(3.f, 0.f, 0.f);
    parameters.camera.view = eye.inverse();
    // Sets an irradiance that varies with the x of the normal and returns the brightness of the
    // box. Applied as a quadratic form to (n, 1), the matrix gives 0.5 + 0.5 * side * n.x, so a
    // normal along +x gets 1 for side 1 and 0 for side -1.
    auto litFrom = [&](float side) {
        QMatrix4x4 m;
        m.fill(0.f);
        m(0, 3) = m(3, 0) = 0.25f * side;
        m(3, 3) = 0.5f;
        sky.environment.irradiance = { m, m, m };
        return meanCovered(draw());
    };
    const double towards = litFrom(1.f);
    const double away = litFrom(-1.f);
    // The margin is on the sum of three channels, so it amounts to 10 levels in each.
    EXPECT_GT(towards, away + 30.0) << towards << " " << away;

    // A tweak edit changes the pixels.
    material.setShaderData(tweaks(0.25f));
    // A quarter of the albedo gain under the same light has to darken the box noticeably.
    EXPECT_LT(litFrom(1.f), towards - 10.0);

    // Displacement draws the tessellated program in patches.
    material.impl().displacementTessellation = DisplacementTessellationSettings { 0, 0.05f, 0, 4.f, 64.f, true };
    const K7Renderer::DrawList list = prepare();
    ASSERT_FALSE(list.buckets[2].empty());
    EXPECT_EQ(list.buckets[2][0].primitive, uint32_t(GL_PATCHES));
    // The fallback is ruled out explicitly, so the patches come from the shader's own tessellated
    // program.
    EXPECT_NE(list.buckets[2][0].program, material.impl().fallbackProgram);
    const std::vector<uint8_t> patches = draw();
    EXPECT_TRUE(log->of(LogSeverity::Error).empty());
    EXPECT_NE(differingPixels(patches, "#FF00FF"), "0");
    // The box must still be visible: a draw that left only the black background would contain no
    // magenta either.
    EXPECT_GT(meanCovered(patches), 10.0);
}

// The viewer's metal-rough shader ("pbr-metal-rough.glsl") under a uniform white panorama of radiance 1, on a
// quad seen head-on, with and without the mesh's tangent frame. Head-on, a white metal reflects the GGX
// directional albedo of F0 = 1: 1 - ln 2 at roughness 1 (half the half-vectors send light below the horizon),
// about 0.9 at roughness 0.5 and all of it on a mirror; a white dielectric shows its full irradiance.
class MetalRoughUniformSkyTest : public GenericMaterialDrawTest
{
protected:
    void SetUp() override
    {
        GenericMaterialDrawTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        code = readFile(QString::fromLatin1(LIMNEX_SOURCE_DIR)
            + QStringLiteral("/src/painteditor/resources/viewer/pbr-metal-rough.glsl"));
        ASSERT_FALSE(code.isEmpty());

        // A 64 x 32 panorama of radiance 1 with its whole mip chain, and the constant irradiance 1.
        OglUtils::OglTextureDesc desc { 64u, 32u, 0, GL_RGBA32F };
        // Reserves the smaller levels too, which the generation call below fills. Averaging equal
        // texels leaves 1 in every level, so the level a sample picks does not affect the result.
        desc.flags |= OglUtils::OglTextureDesc::Mipmaps;
        sky.environment.texture = OGLHelpers::SharedTexture::create(OGLHelpers::SharedTextureHandle::create(desc));
        const std::vector<float> white(64 * 32 * 4, 1.0f);
        glBindTexture(GL_TEXTURE_2D, sky.environment.texture->id());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 64, 32, GL_RGBA, GL_FLOAT, white.data());
        OglUtils::generateMipmaps(1000);
        glBindTexture(GL_TEXTURE_2D, 0);
        // A side of 64 halves six times to reach 1, so level 6 is the last one.
        sky.environment.maxLod = 6;
        QMatrix4x4 constant;
        constant.fill(0.f);
        // With the last element alone set, the irradiance is the same for every normal.
        constant(3, 3) = 1.f;
        sky.environment.irradiance = { constant, constant, constant };
        material.setEnvironment(&sky);

        const ecs::CameraProjection perspective = K7Renderer::makePerspective(0.8f, 1.f, 0.1f, 20.f);
        static_cast<ecs::CameraProjection&>(parameters.camera) = perspective;
        Eigen::Matrix4f eye = Eigen::Matrix4f::Identity();
        // At distance 3 the view reaches 3 * tan 0.4, about 1.27, to each side, so the quad of
        // half size 1 lies within the frame and covers the centre pixel.
        eye.block<3, 1>(0, 3) = Eigen::Vector3f(0.f, 0.f, 3.f);
        parameters.camera.view = eye.inverse();
    }
    void TearDown() override
    {
        // Releases the channel references and the panorama while the context still exists; the
        // base function destroys it.
        channels.clear();
        sky = SkyBoxData();
        GenericMaterialDrawTest::TearDown();
    }

    // The fixture's quad, facing +z, with or without tangents and bitangents.
    void useQuad(bool withFrame)
    {
        MeshSpec spec { { Eigen::Vector3f(-1, -1, 0), Eigen::Vector3f(1, -1, 0), Eigen::Vector3f(1, 1, 0),
                            Eigen::Vector3f(-1, 1, 0) },
            { { 0, 1, 2 }, { 0, 2, 3 } },
            { Eigen::Vector2f(0, 0), Eigen::Vector2f(1, 0), Eigen::Vector2f(1, 1), Eigen::Vector2f(0, 1) },
            std::vector<Eigen::Vector3f>(4, Eigen::Vector3f(0, 0, 1)), {}, {} };
        // Without this the two lists stay empty and the mesh has no tangent frame of its own.
        if (withFrame) {
            spec.tangents.assign(4, Eigen::Vector3f(1, 0, 0));
            spec.bitangents.assign(4, Eigen::Vector3f(0, 1, 0));
        }
        const auto quad = makeMesh(spec);
        std::vector<RenderableMeshes::MeshEntry> entries(1);
        entries[0].gpuMesh = OGLHelpers::createImportedMesh(quad.get(), entries[0].bounds);
        // Set after the mesh is made from the same entry, so that this box is the one that counts.
        entries[0].bounds = { { -1.f, -1.f, 0.f, 1.f, 1.f, 0.f } };
        meshes = std::make_unique<RenderableMeshes>(std::move(entries), &textureSet);
        meshes->setMaterial(&material);
    }

    // A 4 x 4 channel of one RGBA8 texel under the shader's `autoName`, replacing the previous one.
    void setChannel(const char* autoName, const char* uniform, std::array<uint8_t, 4> texel)
    {
        auto texture = OGLHelpers::SharedTexture::create(
            OGLHelpers::SharedTextureHandle::create(OglUtils::OglTextureDesc { 4u, 4u, 0, GL_RGBA8 }));
        std::vector<uint8_t> texels;
        // Sixteen equal texels, so filtering and the UV at the centre cannot change the value that
        // is read.
        for (int i = 0; i < 16; ++i)
            texels.insert(texels.end(), texel.begin(), texel.end());
        glBindTexture(GL_TEXTURE_2D, texture->id());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const TextureAutoName parsed
            = parseTextureAutoName(QString::fromLatin1(autoName), QString::fromLatin1(uniform) + QStringLiteral(".tex"));
        ASSERT_TRUE(parsed.key);
        // An insert keeps a texture already under the key.
        textures.erase(*parsed.key);
        textures.insert(*parsed.key, texture);
        // Keeps a reference to every channel made, including replaced ones, until TearDown.
        channels.push_back(texture);
    }

    QByteArray code;
    SkyBoxData sky;
    std::vector<OGLHelpers::SharedTexture> channels;
};

// Decodes an sRGB value between 0 and 1 to linear light, with the straight segment near black. A
// byte of 188 is 0.737 encoded and about 0.5 linear, so pixels can be compared with radiances.
float srgbToLinear(float v)
{
    return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

TEST_F(MetalRoughUniformSkyTest, AWhiteMaterialReflectsWhatTheUniformSkyAllowsAtEveryRoughness)
{
    ResourceShader* shader = shaderOf(QStringLiteral("pbr-metal-rough.glsl"), code);
    ASSERT_NE(shader, nullptr);
    // The declared defaults (16 samples, horizon fading, AO intensity), as the viewer and the previews fill them.
    const Object shaderData = data.createObject("ShaderData");
    {
        // The tweaks are created from the shader's declared parameters, so the read lock is held
        // around that call and released before the draws.
        const ResourceLockGuard guard(ResourceLockGuard::Read, shader);
        createTweaks(shader, shaderData);
    }
    material.setShader(shader, shaderData);
    setChannel("channel_basecolor", "basecolor_tex", { 255, 255, 255, 255 });

    struct Case
    {
        float metallic;
        float roughness;
        float expected; // linear, for radiance 1
        float tolerance;
    };
    // For roughness 1 the metal should read 1 - ln 2, about 0.307, which is a byte of about 150.
    // The other rows are close to full radiance; the tolerance is widest at roughness 0.5.
    const Case cases[] = {
        { 1.f, 1.f, 1.f - std::log(2.f), 0.03f },
        { 1.f, 0.5f, 0.895f, 0.04f },
        { 1.f, 0.f, 1.f, 0.02f },
        { 0.f, 1.f, 1.f, 0.02f },
        { 0.f, 0.5f, 1.f, 0.02f },
    };
    // The same table holds for both meshes: leaving out the tangent frame must not change what a
    // head-on surface reflects.
    for (const bool withFrame : { true, false }) {
        useQuad(withFrame);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (withFrame ? "with" : "without") << " tangents, metallic "
                                            << c.metallic << ", roughness " << c.roughness);
            // Only red carries the value, rounded to a byte: roughness 0.5 becomes 128, or 0.502.
            // Green at 255 and blue at 0 would give a different result if the shader read the
            // wrong component.
            setChannel("channel_metallic", "metallic_tex", { uint8_t(std::lround(c.metallic * 255.f)), 255, 0, 255 });
            setChannel(
                "channel_roughness", "roughness_tex", { uint8_t(std::lround(c.roughness * 255.f)), 255, 0, 255 });
            const std::vector<uint8_t> pixels = draw();
            EXPECT_TRUE(log->of(LogSeverity::Error).empty());
            const size_t centre = size_t(((kSize / 2) * kSize + kSize / 2) * 4);
            // Material and sky are both white, so each colour channel has to reach the same value
            // by itself.
            for (size_t channel = 0; channel < 3; ++channel) {
                const float linear = srgbToLinear(float(pixels[centre + channel]) / 255.f);
                EXPECT_NEAR(linear, c.expected, c.tolerance)
                    << "channel " << channel << " reads " << int(pixels[centre + channel]);
            }
        }
    }
}

} // namespace
} // namespace Qvx
