#include "shaders/src/ShaderProgramSets.h"

#include "log/src/LogManager.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/QGLManager_.h"
#include "shaders/src/ShaderVariant.h"
#include "shaders/tests/SkeletonFixture.h"
#include "utils/src/SystemInfo.h"

#include <QCoreApplication>
#include <QHash>
#include <QSharedPointer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace Qvx::ShadersTest {

namespace OGL = Qvx::OGLHelpers;

// Set at static initialisation, before the QApplication, as the application's start-up does.
const bool kDefaultFormatSet = (OGL::setDefaultSurfaceFormat(), true);

namespace {

class Recorder : public ILogDelegate
{
public:
    void log(LogSeverity, const LogChannel& channel, const QString& message) override
    {
        if (channel == QLatin1String("ResourceShader"))
            lines << message;
    }
    int count(const QString& part) const
    {
        int n = 0;
        for (const QString& l : lines)
            n += l.contains(part) ? 1 : 0;
        return n;
    }
    QStringList lines;
};

// The owner's meta data, as a plain map.
class MapSources : public OGL::ILastValidSources
{
public:
    QString lastValidSource(const QString& name) override { return map.value(name); }
    void setLastValidSource(const QString& name, const QString& source) override
    {
        map.insert(name, source);
        if (onStore)
            onStore();
    }
    QHash<QString, QString> map;
    std::function<void()> onStore;
};

const char* const warning = "Last known valid shader is currently used. Please fix the project shader.";

class ShaderProgramSetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kDefaultFormatSet);
        manager = std::make_unique<QGLManager_>();
        if (!manager->isInitialized())
            GTEST_SKIP() << "no usable OpenGL";
        LogManager_::instance()->addDelegate(recorder);
        recorder->lines.clear();
    }
    void TearDown() override
    {
        LogManager_::instance()->removeDelegate(recorder);
        manager.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SystemInfo::setFeatureEnabled(SystemInfo::Feature::Tessellation, true);
    }

    static OGL::ShaderProgramSets::UserShader user(const QByteArray& code)
    {
        return { code, QStringLiteral("shelf.test/shaders/user.glsl/0123abcd.shader"),
            QStringLiteral("shaders/user.glsl") };
    }

    std::unique_ptr<QGLManager_> manager;
    QSharedPointer<Recorder> recorder = QSharedPointer<Recorder>::create();
};

} // namespace

// A shader that builds: its sources are kept, stored as the last valid ones, and served again without a
// second build or log line.
TEST_F(ShaderProgramSetsTest, BuildsOnceAndStoresTheLastValidSources)
{
    OGL::ShaderProgramSets sets;
    MapSources stored;
    const auto& sources
        = sets.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, true, user(sampleUserShader), stored);
    ASSERT_FALSE(sources[0].source.isEmpty());
    ASSERT_FALSE(sources[4].source.isEmpty());
    EXPECT_TRUE(sources[1].source.isEmpty());
    EXPECT_EQ(stored.map.value("last_valid_vertex_source"), sources[0].source);
    EXPECT_EQ(stored.map.value("last_valid_fragment_source"), sources[4].source);
    // The user's file was served from an in-memory archive named after the resource.
    EXPECT_TRUE(sources[4].files.contains("user.glsl")) << sources[4].files.join(' ').toStdString();

    stored.map.clear();
    const auto& again
        = sets.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, true, user("not even GLSL"), stored);
    EXPECT_EQ(&again, &sources);
    EXPECT_TRUE(stored.map.isEmpty());
    EXPECT_EQ(recorder->lines, QStringList());

    // Variants are stored under their own names.
    sets.program(OGL::Shadow, OGL::ShaderProgramSets::NoTessellation, true, user(sampleUserShader), stored);
    EXPECT_TRUE(stored.map.contains("last_valid_fragment_source_shadow"));
}

TEST_F(ShaderProgramSetsTest, TessellatedSetWhereAvailableAndNotRefused)
{
    OGL::ShaderProgramSets sets;
    MapSources stored;
    EXPECT_TRUE(OGL::ShaderProgramSets::usesTessellatedSet(0)); // GLSL 4.50 on llvmpipe
    EXPECT_FALSE(OGL::ShaderProgramSets::usesTessellatedSet(OGL::ShaderProgramSets::NoTessellation));
    const auto& tessellated = sets.program(OGL::Default, 0, true, user(sampleUserShader), stored);
    EXPECT_FALSE(tessellated[1].source.isEmpty());
    EXPECT_FALSE(tessellated[2].source.isEmpty());
    const auto& standard
        = sets.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, true, user(sampleUserShader), stored);
    EXPECT_NE(&standard, &tessellated);
    EXPECT_TRUE(standard[1].source.isEmpty());

    SystemInfo::setFeatureEnabled(SystemInfo::Feature::Tessellation, false);
    EXPECT_FALSE(OGL::ShaderProgramSets::usesTessellatedSet(0));
    EXPECT_EQ(&sets.program(OGL::Default, 0, true, user(sampleUserShader), stored), &standard);
}

// A shader that stops compiling falls back to the sources of its last successful build, UTF-8 text intact,
// warns once per variant and set, and logs its compiler output once.
TEST_F(ShaderProgramSetsTest, FailingBuildFallsBackToTheLastValidSources)
{
    const QByteArray good = QByteArray("// Éclairage « doux » ☀\n") + sampleUserShader;
    MapSources stored;
    {
        OGL::ShaderProgramSets first;
        first.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, true, user(good), stored);
    }
    ASSERT_TRUE(stored.map.value("last_valid_fragment_source").contains(QString::fromUtf8("« doux » ☀")));
    recorder->lines.clear();

    OGL::ShaderProgramSets sets;
    const QByteArray broken = "void shade(V2F inputs) { this does not compile; }\n";
    const auto& sources
        = sets.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, true, user(broken), stored);
    EXPECT_TRUE(sources[4].source.contains(QString::fromUtf8("// Éclairage « doux » ☀")));
    EXPECT_TRUE(sources[1].source.isEmpty());
    EXPECT_EQ(recorder->count(warning), 1);
    EXPECT_EQ(recorder->count("----- FS compile log -----"), 1) << recorder->lines.join('\n').toStdString();
    // What was stored is not replaced by the failure.
    EXPECT_TRUE(stored.map.value("last_valid_fragment_source").contains(QString::fromUtf8("☀")));

    // The same variant after an unload and a load: rebuilt, but nothing logged again.
    sets.clear();
    recorder->lines.clear();
    const auto& rebuilt
        = sets.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, true, user(broken), stored);
    EXPECT_FALSE(rebuilt[4].source.isEmpty());
    EXPECT_EQ(recorder->lines, QStringList());

    // The other set warns once for itself.
    sets.program(OGL::Default, 0, true, user(broken), stored);
    EXPECT_EQ(recorder->count(warning), 1);
}

TEST_F(ShaderProgramSetsTest, NothingStoredGivesEmptySourcesWithoutWarning)
{
    OGL::ShaderProgramSets sets;
    MapSources stored;
    const auto& sources = sets.program(
        OGL::Sss, OGL::ShaderProgramSets::NoTessellation, true, user("uniform float nothing;\n"), stored);
    for (const auto& d : sources)
        EXPECT_TRUE(d.source.isEmpty());
    EXPECT_EQ(recorder->count(warning), 0);
    EXPECT_EQ(recorder->count("----- FS compile log -----"), 1);
    EXPECT_TRUE(stored.map.isEmpty());

    // A shader that is not loaded gets empty sources.
    const auto& unloaded
        = sets.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, false, user(sampleUserShader), stored);
    EXPECT_TRUE(unloaded[0].source.isEmpty());
    EXPECT_TRUE(stored.map.isEmpty());
}

// Emptying the slots waits for a build in progress on another thread instead of pulling its sources away.
TEST_F(ShaderProgramSetsTest, ClearWaitsForABuildInProgress)
{
    OGL::ShaderProgramSets sets;
    MapSources stored;
    std::atomic<bool> cleared { false };
    std::atomic<bool> clearedDuringBuild { true };
    std::thread clearer;
    stored.onStore = [&] {
        if (clearer.joinable())
            return;
        clearer = std::thread([&] {
            sets.clear();
            cleared = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        clearedDuringBuild = cleared.load();
    };
    const auto& sources
        = sets.program(OGL::Default, OGL::ShaderProgramSets::NoTessellation, true, user(sampleUserShader), stored);
    clearer.join();
    EXPECT_FALSE(clearedDuringBuild.load());
    EXPECT_TRUE(cleared.load());
    EXPECT_TRUE(sources[4].source.isEmpty()); // emptied once the build was over
}

} // namespace Qvx::ShadersTest
