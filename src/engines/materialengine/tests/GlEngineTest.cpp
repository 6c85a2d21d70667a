// The OpenGL engine's node programs against the CPU engine's evaluation, glslang's verdict on every program,
// and the library's exported entry points and version.
#include "engines/materialengine/src/GlslGraph.h"
#include "engines/materialengine/src/MaterialGraph.h"
#include "engines/materialengine/src/TavrelEngine.h"
#include "testsupport/src/GlTestContext.h"

#include <QLibrary>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

namespace TavrelEngine {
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

Graph parsed()
{
    Graph graph;
    std::string error;
    EXPECT_TRUE(graph.parse(everyKind, error)) << error;
    return graph;
}

RenderValues valuesWithPicture(const std::vector<std::uint8_t>& picture)
{
    RenderValues values;
    const float hardness = 0.3f, mix = 0.25f;
    std::memcpy(&values.numbers[1][0], &hardness, 4);
    std::memcpy(&values.numbers[4][0], &mix, 4);
    values.images[2] = { picture.data(), 3, 2 };
    return values;
}

TEST(GlEngine, EveryNodeKindDrawsWhatTheCpuEngineComputes)
{
    Qvx::GlTestContext context;
    ASSERT_TRUE(context.isValid()) << context.error().toStdString();
    const Graph graph = parsed();
    const std::vector<std::uint8_t> picture { 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 10, 20, 30, 40, 50, 60,
        70, 80, 90, 100, 110, 120 };
    const RenderValues values = valuesWithPicture(picture);
    const std::uint32_t w = 40, h = 24;
    for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
        const std::vector<Rgba> cpu = renderNode(graph, int(k), w, h, values);
        std::vector<Rgba> gl(cpu.size(), Rgba { -1.f, -1.f, -1.f, -1.f });
        ASSERT_TRUE(renderNodeGl(graph, int(k), w, h, values, gl.data())) << graph.nodes[k].id;
        float worst = 0.f;
        for (std::size_t p = 0; p < cpu.size(); ++p)
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::fabs(cpu[p][std::size_t(c)] - gl[p][std::size_t(c)]));
        EXPECT_LE(worst, 1e-5f) << "node " << graph.nodes[k].id;
    }
}

TEST(GlEngine, WithoutACurrentContextNothingIsDrawn)
{
    const Graph graph = parsed();
    std::vector<Rgba> out(4, Rgba { 7.f, 7.f, 7.f, 7.f });
    EXPECT_FALSE(renderNodeGl(graph, 0, 2, 2, RenderValues(), out.data()));
    EXPECT_EQ(out[0][0], 7.f);
}

TEST(GlEngine, GlslangAcceptsEveryProgram)
{
    QTemporaryDir dir;
    const Graph graph = parsed();
    for (std::size_t k = 0; k < graph.nodes.size(); ++k) {
        const GlslProgram program = glslProgram(graph, int(k));
        const std::string base = dir.filePath(QString::fromStdString(graph.nodes[k].id)).toStdString();
        std::ofstream(base + ".vert") << program.vertex;
        std::ofstream(base + ".frag") << program.fragment;
        for (const char* stage : { ".vert", ".frag" }) {
            QProcess glslang;
            glslang.start(QStringLiteral("glslangValidator"), { QString::fromStdString(base + stage) });
            ASSERT_TRUE(glslang.waitForFinished(20000));
            EXPECT_EQ(glslang.exitCode(), 0) << graph.nodes[k].id << stage << "\n"
                                             << glslang.readAllStandardOutput().toStdString();
        }
    }
}

TEST(GlEngine, TheLibraryExportsTheEntryPointsAndAnAcceptedVersion)
{
    QProcess nm;
    nm.start(QStringLiteral("nm"),
        { QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(LIMNEX_GL_ENGINE) });
    ASSERT_TRUE(nm.waitForFinished(20000));
    QStringList exported;
    for (const QString& line : QString::fromUtf8(nm.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() == 3 && fields[1] == QLatin1String("T"))
            exported << fields[2];
    }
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
    std::uint8_t record[TAVREL_VERSION_RECORD_SIZE] = {};
    EXPECT_EQ(version(record, TAVREL_REQUEST_VERSION), 0u);
    std::uint32_t word = 0;
    std::memcpy(&word, record + TAVREL_VERSION_OFFSET, 4);
    EXPECT_GE(word, std::uint32_t(TAVREL_MINIMUM_VERSION));
    library.unload();
}

} // namespace
