// The OpenGL engine's node programs against the CPU engine's evaluation, glslang's verdict on every program,
// and the library's exported entry points and version.
// First: GLEW before any other GL header.
#include "engines/materialengine/src/GlslGraph.h"
#include "engines/materialengine/src/MaterialGraph.h"
#include "engines/materialengine/src/TavrelEngine.h"
#include "testsupport/src/GlTestContext.h"

#include <GL/glew.h>
#include <QLibrary>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace TavrelEngine {
// Declared by hand, so the parameter list has to match the definition exactly or the test fails to
// link. The caller supplies `out` with room for width * height texels. The result is false when
// the node could not be drawn, as happens with no current GL context, and `out` then keeps its old
// contents.
bool renderNodeGl(
    const Graph& graph, int node, std::uint32_t width, std::uint32_t height, const RenderValues& values, Rgba* out);
} // namespace TavrelEngine

namespace {

using namespace TavrelEngine;

// Every node kind, each reading the ones above it.
const char* const everyKind = "tavrel-graph 1\n"
                              "package all\n"
                              "graph all\n"
                              "input 1 0 hardness 0.3\n"
                              "input 2 5 picture\n"
                              "input 4 0 mix 0.25\n"
                              "node u uniform 0.1 0.2 0.3 0.4\n"
                              "node g gradient 0 0 0 1 1 0.5 0 1\n"
                              "node s shape @1\n"
                              "node n noise 7\n"
                              "node l levels s 0.2 0.8\n"
                              "node b blend g n @4\n"
                              "node h normal s 3\n"
                              "node i image 2\n"
                              "node j image 9\n"
                              "output 3 out image b\n";

// Uses EXPECT because ASSERT returns without a value and so cannot stand in a function that
// returns a Graph. After a parse error the caller still gets whatever was read, and the error text
// is in the test log.
Graph parsed()
{
    Graph graph;
    std::string error;
    EXPECT_TRUE(graph.parse(everyKind, error)) << error;
    return graph;
}

// Fills the inputs by uid: 1 is hardness, 4 is mix, 2 is the picture. The picture is a 3 x 2 RGBA
// image, so the vector needs 24 bytes. Its pointer is stored, not its contents, so the vector must
// outlive the returned values; a temporary would leave the pointer dangling. Image 9, which node j
// reads, is left unset on purpose of coverage: both engines have to agree on an image that was not
// given.
RenderValues valuesWithPicture(const std::vector<std::uint8_t>& picture)
{
    RenderValues values;
    const float hardness = 0.3f, mix = 0.25f;
    // The four bytes of the float are copied as they stand; no numeric conversion takes place.
    std::memcpy(&values.numbers[1][0], &hardness, 4);
    std::memcpy(&values.numbers[4][0], &mix, 4);
    values.images[2] = { picture.data(), 3, 2 };
    return values;
}

// Renders each node of the graph twice with the same values, once by renderNode and once by
// renderNodeGl, and compares all four components of each texel. The context object comes first
// because renderNodeGl draws nothing without a current context.
TEST(GlEngine, EveryNodeKindDrawsWhatTheCpuEngineComputes)
{
    Qvx::GlTestContext context;
    ASSERT_TRUE(context.isValid()) << context.error().toStdString();
    const Graph graph = parsed();
    const std::vector<std::uint8_t> picture { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40, 50, 60,
        70, 80, 90, 100, 110, 120 };
    const RenderValues values = valuesWithPicture(picture);
    // Unequal sides, so that swapping width and height, or treating the image as square, changes
    // the picture.
    const std::uint32_t w = 40, h = 24;
    for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
        const std::vector<Rgba> cpu = renderNode(graph, int(k), w, h, values);
        // Filled with -1 so that a texel the GL side never wrote stands out: where the CPU gives
        // 0, the difference is 1, far above the tolerance.
        std::vector<Rgba> gl(cpu.size(), Rgba { -1.f, -1.f, -1.f, -1.f });
        // Stops the test on failure, since the comparison below would otherwise measure the fill
        // value.
        ASSERT_TRUE(renderNodeGl(graph, int(k), w, h, values, gl.data())) << graph.nodes[k].id;
        // Reduced to the largest difference, so a bad node reports one failure with its id instead
        // of thousands of texel failures.
        float worst = 0.f;
        for (std::size_t p = 0; p < cpu.size(); ++p)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::fabs(cpu[p][std::size_t(c)] - gl[p][std::size_t(c)]));
        // About 1/400 of an 8-bit step (1/255 is roughly 0.0039), which leaves room for float
        // rounding between GPU and CPU but not for a different formula.
        EXPECT_LE(worst, 1e-5f) << "node " << graph.nodes[k].id;
    }
}

// Depends on no context being current on this thread, whatever ran earlier in the process. The 7s
// in the 2 x 2 buffer show that a refused draw leaves the output alone.
TEST(GlEngine, WithoutACurrentContextNothingIsDrawn)
{
    const Graph graph = parsed();
    std::vector<Rgba> out(4, Rgba { 7.f, 7.f, 7.f, 7.f });
    EXPECT_FALSE(renderNodeGl(graph, 0, 2, 2, RenderValues(), out.data()));
    EXPECT_EQ(out[0][0], 7.f);
}

// Writes both stages of each node's program to files and runs glslangValidator on them, which must
// be on the PATH. No GL context is needed. The validator picks the shader stage from the file
// extension, so .vert and .frag are part of the test and not just labels.
TEST(GlEngine, GlslangAcceptsEveryProgram)
{
    QTemporaryDir dir;
    const Graph graph = parsed();
    for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
        const GlslProgram program = glslProgram(graph, int(k));
        const std::string base = dir.filePath(QString::fromStdString(graph.nodes[k].id)).toStdString();
        // The stream is a temporary: it is flushed and closed at the end of the statement, so the
        // file is complete before the validator opens it.
        std::ofstream(base + ".vert") << program.vertex;
        std::ofstream(base + ".frag") << program.fragment;
        for (const char* stage : { ".vert", ".frag" }) {
            QProcess glslang;
            glslang.start(QStringLiteral("glslangValidator"), { QString::fromStdString(base + stage) });
            // Also false when the program could not be started, so a missing validator fails the
            // test instead of passing it silently. The limit is 20 seconds per file.
            ASSERT_TRUE(glslang.waitForFinished(20000));
            EXPECT_EQ(glslang.exitCode(), 0) << graph.nodes[k].id << stage << "\n"
                                             << glslang.readAllStandardOutput().toStdString();
        }
    }
}

// Compares the dynamic symbol table with a fixed list, then loads the library and asks it for its
// version. Adding or removing an exported function means changing the list here too.
TEST(GlEngine, TheLibraryExportsTheEntryPointsAndAnAcceptedVersion)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
        { QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(LIMNEX_GL_ENGINE) });
    ASSERT_TRUE(nm.waitForFinished(20000));
    QStringList exported;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A defined symbol prints as address, type and name, such as "0000000000001a20 T
        // tavrelHandleInit". T marks a global function in the text section; data and weak symbols
        // carry other letters and are passed over, as is the empty last line.
        if (fields.size() == 3 && fields[1] == QLatin1String("T"))
            exported << fields[2];
    }
    // Both lists are sorted, so the comparison ignores order but catches a missing name as well as
    // an extra one.
    exported.sort();
    QStringList expected { "tavrelGetCurrentVersionImpl", "tavrelContextInitImpl", "tavrelContextRelease",
        "tavrelContextSetCallback", "tavrelContextMemoryFree", "tavrelContextTextureRelease",
        "tavrelContextRestoreStates", "tavrelHandleInit", "tavrelHandleRelease", "tavrelHandlePushOutputs",
        "tavrelHandleFlush", "tavrelHandleStart", "tavrelHandleGetState", "tavrelHandleSwitchHard", "tavrelHandleStop",
        "tavrelHandleGetOutputs", "tavrelHandlePushSetInput", "tavrelHandleGetDesc", "tavrelHandleGetOutputDesc",
        "tavrelHandleGetInputDesc", "tavrelHandleSyncSetLabel", "tavrelHandleSyncGetLabel",
        "tavrelHandleGetParentContext", "tavrelHandleTransferCache", "tavrelHandleSetUserData",
        "tavrelHandleGetUserData" };
    expected.sort();
    EXPECT_EQ(exported, expected);

    QLibrary library(QStringLiteral(LIMNEX_GL_ENGINE));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    const auto version
        = reinterpret_cast<decltype(&tavrelGetCurrentVersionImpl)>(library.resolve("tavrelGetCurrentVersionImpl"));
    ASSERT_TRUE(version);
    // The version record is treated as raw bytes; the word is copied out with memcpy because a
    // byte array promises no alignment for a 32-bit read.
    std::uint8_t record[TAVREL_VERSION_RECORD_SIZE] = {};
    EXPECT_EQ(version(record, TAVREL_REQUEST_VERSION), 0u);
    std::uint32_t word = 0;
    std::memcpy(&word, record + TAVREL_VERSION_OFFSET, 4);
    EXPECT_GE(word, std::uint32_t(TAVREL_MINIMUM_VERSION));
    // The function pointer in `version` must not be called after this.
    library.unload();
}

} // namespace

namespace {

// The engine library's entry points, resolved by name.
struct GlEngineLibrary
{
    QLibrary library { QStringLiteral(LIMNEX_GL_ENGINE) };
    // Gives null for a name the library lacks, so callers check the pointer before use. F is
    // written as decltype(&function): that takes the signature from the header without evaluating
    // the expression, so the test needs no link-time reference to the engine.
    template <typename F> F entry(const char* name) { return reinterpret_cast<F>(library.resolve(name)); }
};

// One combination of input kind, result kind and output format. The format is the number put at
// the end of the graph's output line.
struct TextureCase
{
    const char* name;
    enum Input
    {
        Pixels,
        Texture,
        GreyTexture
    } input;
    bool texturesOut;
    std::int32_t format;
};

// Pixel (x, y) of the 4 x 2 picture the graph reads: distinct in every texel, so a flip or shift shows.
std::array<std::uint8_t, 4> pictureTexel(int x, int y)
{
    // Red depends on x alone and blue on y alone. At (3, 1) green comes to 230 - 150 - 90 = -10,
    // which the cast wraps to 246; the upload and the expected values both come from here, so they
    // agree.
    return { std::uint8_t(20 + 60 * x), std::uint8_t(230 - 50 * x - 90 * y), std::uint8_t(40 + 170 * y),
        std::uint8_t(100 + 40 * x + 10 * y) };
}

// The CPU counterpart of "levels i 0.2 0.8" in the graph text; the two pairs of bounds must change
// together. A red of 80 gives (0.3137 - 0.2) / 0.6 = 0.19, a red of 20 falls below the range and
// gives 0, and a blue of 210 lies above it and gives 1.
float levels(float c)
{
    return std::min(1.f, std::max(0.f, (c - 0.2f) / (0.8f - 0.2f)));
}

// Image inputs given as pixels or as GL textures of the current context, results handed as pixels or, for a
// context made for GL textures, as textures the release entry deletes; every output texel read back against
// the levels of the picture's texel at the same place.
TEST(GlEngine, ImageInputsAndResultsAreEitherPixelsOrTextures)
{
    Qvx::GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    glewExperimental = GL_FALSE;
    // Needs the current context made above. Until it succeeds the pointers for newer functions
    // such as glTexStorage2D are not loaded, and calling them would crash.
    ASSERT_EQ(glewInit(), GLenum(GLEW_OK));
    GlEngineLibrary engine;
    ASSERT_TRUE(engine.library.load()) << engine.library.errorString().toStdString();
    const auto contextInit = engine.entry<decltype(&tavrelContextInitImpl)>("tavrelContextInitImpl");
    const auto contextRelease = engine.entry<decltype(&tavrelContextRelease)>("tavrelContextRelease");
    const auto textureRelease = engine.entry<decltype(&tavrelContextTextureRelease)>("tavrelContextTextureRelease");
    const auto handleInit = engine.entry<decltype(&tavrelHandleInit)>("tavrelHandleInit");
    const auto handleRelease = engine.entry<decltype(&tavrelHandleRelease)>("tavrelHandleRelease");
    const auto pushInput = engine.entry<decltype(&tavrelHandlePushSetInput)>("tavrelHandlePushSetInput");
    const auto pushOutputs = engine.entry<decltype(&tavrelHandlePushOutputs)>("tavrelHandlePushOutputs");
    const auto start = engine.entry<decltype(&tavrelHandleStart)>("tavrelHandleStart");
    const auto getOutputs = engine.entry<decltype(&tavrelHandleGetOutputs)>("tavrelHandleGetOutputs");
    // One check for all the names, before the first call through any of them.
    ASSERT_TRUE(contextInit && contextRelease && textureRelease && handleInit && handleRelease && pushInput
        && pushOutputs && start && getOutputs);

    const int w = 4, h = 2;
    std::vector<std::uint8_t> picture(std::size_t(w) * h * 4), grey(std::size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const auto t = pictureTexel(x, y);
            std::copy(t.begin(), t.end(), picture.begin() + (y * w + x) * 4);
            // The grey picture is the red channel alone, so the expected red is the same for grey
            // and colour inputs.
            grey[std::size_t(y * w + x)] = t[0];
        }

    const TextureCase cases[] = {
        { "pixels in, pixels out", TextureCase::Pixels, false, 0 },
        { "texture in, pixels out", TextureCase::Texture, false, 0 },
        { "grey texture in, pixels out", TextureCase::GreyTexture, false, 0 },
        { "pixels in, RGBA8 texture out", TextureCase::Pixels, true, 0 },
        { "texture in, RGBA8 texture out", TextureCase::Texture, true, 0 },
        { "texture in, luminance texture out", TextureCase::Texture, true, 12 },
        { "texture in, RGB texture out", TextureCase::Texture, true, 8 },
        { "texture in, half-float texture out", TextureCase::Texture, true, 80 },
    };
    for (const TextureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // $outputsize holds base-2 logarithms: 2 and 1 give 4 x 2, the size of the picture, so
        // output texels match input texels one to one. The case's format closes the output line.
        const std::string graph = "tavrel-graph 1\ngraph levels\ninput 1 5 picture\ninput 3 8 $outputsize 2 1\n"
                                  "node i image 1\nnode l levels i 0.2 0.8\noutput 2 out image l "
            + std::to_string(c.format) + "\n";
        // Stays 0 when the input is pixels, which is how the clean-up at the end knows there is no
        // texture to delete.
        GLuint input = 0;
        TavrelTextureInput record {};
        record.level0Width = w;
        record.level0Height = h;
        record.texture.width = w;
        record.texture.height = h;
        if (c.input == TextureCase::Pixels) {
            record.texture.buffer = picture.data();
        } else {
            const bool one = c.input == TextureCase::GreyTexture;
            glGenTextures(1, &input);
            glBindTexture(GL_TEXTURE_2D, input);
            // Immutable storage with a single level is complete as it stands; no mipmaps or filter
            // settings are needed before it can be sampled.
            glTexStorage2D(GL_TEXTURE_2D, 1, one ? GL_R8 : GL_RGBA8, w, h);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, one ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                one ? grey.data() : picture.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            // A texture travels as its GL name in reserved[0], with the buffer pointer left null.
            // The pixel format is set in both places of the record.
            record.texture.reserved[0] = input;
            record.pixelFormat = record.texture.pixelFormat = one ? 12 : 0;
        }

        TavrelContext* context = nullptr;
        // The first word asks for results as GL textures; 0 asks for pixels.
        const std::uint32_t platform[4] = { c.texturesOut ? std::uint32_t(TAVREL_CONTEXT_GL_TEXTURES) : 0u };
        ASSERT_EQ(contextInit(&context, const_cast<std::uint32_t*>(platform), TAVREL_REQUEST_VERSION, 0), 0u);
        TavrelHandle* handle = nullptr;
        ASSERT_EQ(handleInit(&handle, context, graph.data(), graph.size(), nullptr), 0u);
        // A position in the graph's list of outputs, not the uid, which is 2 in the graph text.
        const std::uint32_t output = 0;
        ASSERT_EQ(pushInput(handle, 0, 0, 5, &record, nullptr), 0u);
        ASSERT_EQ(pushOutputs(handle, 0, &output, 1, nullptr), 0u);
        ASSERT_EQ(start(handle, 0), 0u);
        TavrelTextureDescriptor result {};
        // Called straight after start with no wait between them, so the test relies on the render
        // being finished when start returns.
        ASSERT_EQ(getOutputs(handle, 0, 0, 1, &result), 0u);
        EXPECT_EQ(result.texture.width, w);
        EXPECT_EQ(result.texture.height, h);

        // Every output as four floats per texel, row 0 first.
        std::vector<float> texels(std::size_t(w) * h * 4, -1.f);
        // Kept apart from the result because the texture is looked up again after the release.
        const GLuint name = result.texture.reserved[0];
        if (c.texturesOut) {
            EXPECT_EQ(result.texture.buffer, nullptr);
            ASSERT_TRUE(name != 0 && glIsTexture(name));
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_PACK_ALIGNMENT, 4);
            // Reading a one-channel texture as RGBA yields 0 for green and blue and 1 for alpha,
            // which is what the luminance case expects below.
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, texels.data());
            glBindTexture(GL_TEXTURE_2D, 0);
        } else {
            ASSERT_NE(result.texture.buffer, nullptr);
            const auto* bytes = static_cast<const std::uint8_t*>(result.texture.buffer);
            // The cases with pixel results use format 0, four bytes per texel, so one byte maps to
            // one float.
            for (std::size_t i = 0; i < texels.size(); ++i)
                texels[i] = float(bytes[i]) / 255.f;
        }
        textureRelease(context, &result);
        if (c.texturesOut) {
            EXPECT_FALSE(glIsTexture(name)) << "the release deletes the texture";
        }

        const bool luminance = c.format == 12, opaque = c.format == 8;
        float worst = 0.f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const auto t = pictureTexel(x, y);
                const float red = levels(t[0] / 255.f);
                // Alpha passes through levels unchanged; only the three colours are remapped.
                std::array<float, 4> want { red, levels(t[1] / 255.f), levels(t[2] / 255.f), t[3] / 255.f };
                // A one-channel input counts as grey: its value appears in all three colours and
                // alpha is 1. The adjustments for the output format follow, as they act on what
                // the graph produced.
                if (c.input == TextureCase::GreyTexture)
                    want = { red, red, red, 1.f };
                if (luminance)
                    want = { red, 0.f, 0.f, 1.f };
                if (opaque)
                    want[3] = 1.f;
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, std::fabs(texels[std::size_t((y * w + x) * 4 + k)] - want[std::size_t(k)]));
            }
        // One 8-bit step, enough for the rounding of an 8-bit result.
        EXPECT_LE(worst, 1.f / 255.f);

        // The handle was made from the context, so it goes first; the input texture is deleted
        // after both, when nothing in the engine can refer to it.
        handleRelease(handle);
        contextRelease(context);
        if (input)
            glDeleteTextures(1, &input);
    }
}

} // namespace
