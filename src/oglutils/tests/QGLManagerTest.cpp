// The OpenGL manager on real threads and contexts. Every context of the application is made with the default
// format and joins Qt's global share context, which exists only when set up before the QApplication: this
// executable does that at static initialisation, as the application's start-up does.
#include "ManagerFixture.h"
#include "log/src/LogManager.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"

#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Qvx;
using Qvx::OglUtils::OglContextData;

namespace {

// One RGBA8 texel read back from `texture` through the context's own framebuffer.
std::array<int, 4> readTexel(OglContextData& data, GLuint texture)
{
    // Wraps the bare id with a 1x1 description, because the binder takes a texture record and not
    // an id.
    OglUtils::OglTexture t { texture, { 1, 1, 0, GL_RGBA8 } };
    data.framebufferBinder.attachTextures(t, 0, OglUtils::OglTexture {});
    uint8_t p[4] = { 0, 0, 0, 0 };
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    // Detached again, so the context's framebuffer does not keep a texture that the caller may
    // delete next.
    data.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    return { p[0], p[1], p[2], p[3] };
}

// Makes a 1x1 texture with alpha fixed at 255, so makeTexel(255, 0, 0) reads back as { 255, 0, 0,
// 255 }. The caller owns the id and has to delete it.
GLuint makeTexel(uint8_t r, uint8_t g, uint8_t b)
{
    const uint8_t texel[4] = { r, g, b, 255 };
    OglUtils::OglTexture t { OglUtils::createTexture(GL_TEXTURE_2D),
        { 1, 1, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
    t.setTextureData(texel);
    glFinish(); // other contexts read it next
    return t.id;
}

// Globals, because the registered functions take no arguments and have nowhere else to leave their
// results. The test resets both before use.
std::vector<int> g_cleanupOrder;
bool g_cleanupHadContext = true;
void cleanupRecorder(int n)
{
    g_cleanupOrder.push_back(n);
    // Once one cleanup has run without a context this stays false, whatever the later ones find.
    g_cleanupHadContext = g_cleanupHadContext && OglUtils::hasCurrentContext();
}
void cleanupFirst()
{
    cleanupRecorder(1);
}
void cleanupSecond()
{
    cleanupRecorder(2);
}
void cleanupThird()
{
    cleanupRecorder(3);
}

} // namespace

TEST_F(ManagerTest, StartsLogsAndRunsOnTheGuiThread)
{
    manager_ = std::make_unique<QGLManager_>();
    // Starts non-empty, so the check below shows that a successful start clears the text.
    QString message = QStringLiteral("untouched");
    EXPECT_TRUE(manager_->isInitialized(&message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_TRUE(manager_->isInitialized());
    EXPECT_EQ(QGLManager_::instance(), manager_.get());
    // The version numbers and the renderer name tie this test to Mesa's llvmpipe software driver;
    // on another driver these expectations fail.
    EXPECT_EQ(log_->count(QStringLiteral("OpenGL max version 4.50")), 1) << log_->all().toStdString();
    EXPECT_EQ(log_->count(QStringLiteral("Max texture image units %1").arg(OglUtils::maxTextureImageUnits())), 1);
    EXPECT_EQ(log_->count(QStringLiteral("GLSL max version 450")), 1);
    EXPECT_EQ(log_->count(QStringLiteral("Feature: Bindless textures")), 0);
    // The system report of the driver and the adapters comes first.
    EXPECT_EQ(log_->count(QStringLiteral("glRenderer:")), 1);
    EXPECT_GE(log_->count(QStringLiteral("llvmpipe")), 1);
    EXPECT_EQ(log_->count(QStringLiteral("Number of detected GPU devices")), 1);

    OglContextData* seen = nullptr;
    bool current = false;
    manager_->runWithContextData([&](OglContextData& data) {
        seen = &data;
        current = OglUtils::hasCurrentContext();
        GLint fb = 0;
        // The thread's own framebuffer must already be bound when the task starts, without the
        // task binding it.
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fb);
        EXPECT_EQ(GLuint(fb), data.framebuffer.id());
    });
    EXPECT_TRUE(current);
    ASSERT_NE(seen, nullptr);
    // The same record every time, through either name of the manager.
    OglContextData* again = nullptr;
    OpenGlManager::runWithContextData([&](OglContextData& data) { again = &data; });
    EXPECT_EQ(again, seen);
    EXPECT_EQ(OpenGlManager::threadContext().data, seen);
    int calls = 0;
    OpenGlManager::runInContext([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    // Exceptions pass to the caller.
    EXPECT_THROW(manager_->runInContext([] { throw std::runtime_error("task failed"); }), std::runtime_error);
}

TEST_F(ManagerTest, ThreadWithoutContextRunsNothing)
{
    manager_ = std::make_unique<QGLManager_>();
    QThread* bare = startThread("Bare");
    int calls = 0;
    // The pointer value 1 is a marker that is never dereferenced. Finding null afterwards shows
    // that the lookup returned null, not that the variable was left alone.
    QGLManager_::ThreadContext context { reinterpret_cast<OglUtils::OglContext*>(1), nullptr };
    runOn(bare, [&] {
        manager_->runInContext([&] { ++calls; });
        manager_->runWithContextData([&](OglContextData&) { ++calls; });
        context = manager_->currentThreadContext();
    });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(context.context, nullptr);
    EXPECT_EQ(context.data, nullptr);
    // One message for each of the three refused calls: two runs and one lookup.
    EXPECT_EQ(log_->count(QStringLiteral("Can't render OpenGL from the current thread")), 3);
}

// Passes textures along a chain: the GUI thread makes red, the GL thread reads it and makes green,
// then the render thread and the GUI thread read green.
TEST_F(ManagerTest, ThreadsShareObjectsThroughTheirOwnContexts)
{
    manager_ = std::make_unique<QGLManager_>();
    QThread* glThread = startThread("Material Sampling Thread");
    QThread* render = startThread("GL Render Thread");
    manager_->createThreadContext(render, false);
    manager_->createThreadContext(glThread, true);
    EXPECT_EQ(manager_->glThread(), glThread);
    EXPECT_EQ(OpenGlManager::workerThread(), glThread);

    GLuint red = 0;
    OglUtils::OglContext* guiContext = nullptr;
    manager_->runInContext([&] { red = makeTexel(255, 0, 0); });
    guiContext = manager_->currentThreadContext().context;

    GLuint green = 0;
    std::array<int, 4> seenOnGlThread {};
    OglUtils::OglContext* glContext = nullptr;
    // The task writes to locals captured by reference. The get() below keeps them alive until it
    // has finished and makes its writes visible here.
    std::future<void> done = OpenGlManager::runOnWorkerThread([&](OglContextData& data) {
        EXPECT_EQ(QThread::currentThread(), glThread);
        seenOnGlThread = readTexel(data, red);
        green = makeTexel(0, 255, 0);
        glContext = manager_->currentThreadContext().context;
    });
    done.get();
    EXPECT_EQ(seenOnGlThread, (std::array<int, 4> { 255, 0, 0, 255 }));

    std::array<int, 4> seenOnRender {};
    OglUtils::OglContext* renderContext = nullptr;
    runOn(render, [&] {
        manager_->runWithContextData([&](OglContextData& data) { seenOnRender = readTexel(data, green); });
        renderContext = manager_->currentThreadContext().context;
    });
    EXPECT_EQ(seenOnRender, (std::array<int, 4> { 0, 255, 0, 255 }));
    // Three different contexts prove that the texels were seen through sharing and not through one
    // context used by all.
    EXPECT_NE(guiContext, glContext);
    EXPECT_NE(glContext, renderContext);
    EXPECT_NE(guiContext, renderContext);

    manager_->runWithContextData([&](OglContextData& data) {
        EXPECT_EQ(readTexel(data, green), (std::array<int, 4> { 0, 255, 0, 255 }));
        // Texture names belong to the share group, so this context can also delete the green
        // texture made on the GL thread.
        glDeleteTextures(1, &red);
        glDeleteTextures(1, &green);
    });
}

TEST_F(ManagerTest, GlThreadFuturesCarryResultsAndExceptions)
{
    manager_ = std::make_unique<QGLManager_>();
    // Before any GL thread exists the future fails at once.
    EXPECT_THROW(manager_->runOnGlThread([](OglContextData&) {}).get(), std::invalid_argument);

    QThread* glThread = startThread("Material Sampling Thread");
    manager_->createThreadContext(glThread, true);
    // The exception is thrown on the GL thread, kept in the future and rethrown here by get(); it
    // must not escape into the worker's event loop.
    std::future<void> failing = manager_->runOnGlThread([](OglContextData&) { throw std::logic_error("boom"); });
    EXPECT_THROW(failing.get(), std::logic_error);

    // Posted from the GL thread itself, a task runs before the call returns.
    bool readyAtOnce = false;
    manager_
        ->runOnGlThread([&](OglContextData&) {
            std::future<void> inner = manager_->runOnGlThread([](OglContextData&) {});
            // A zero wait only asks for the state. If the inner task were queued instead, a
            // blocking wait here would never return, as this thread is the one that has to run it.
            readyAtOnce = inner.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        })
        .get();
    EXPECT_TRUE(readyAtOnce);
}

TEST_F(ManagerTest, PendingContextsAndGlThreadDesignation)
{
    manager_ = std::make_unique<QGLManager_>();
    QThread* a = startThread("A");
    QThread* b = startThread("B");
    manager_->createThreadContext(a, false);
    manager_->createThreadContext(a, true); // already pending: only designates
    EXPECT_EQ(manager_->glThread(), a);
    // The latest designation wins: b replaces a as the GL thread, while a keeps its pending
    // context.
    manager_->createThreadContext(b, true);
    EXPECT_EQ(manager_->glThread(), b);

    // A's record was made once and is claimed by A's first call; later calls find it without the map.
    OglContextData* first = nullptr;
    OglContextData* second = nullptr;
    // Both lookups run on A, because the record belongs to the calling thread. The two pointers
    // must be equal, so callers get one lasting record and not a new one per call.
    runOn(a, [&] {
        first = manager_->currentThreadContext().data;
        second = manager_->currentThreadContext().data;
    });
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
}

TEST_F(ManagerTest, CleanupFunctionsRunLastFirstWithAContext)
{
    g_cleanupOrder.clear();
    g_cleanupHadContext = true;
    manager_ = std::make_unique<QGLManager_>();
    manager_->runInContext([] {});
    manager_->addCleanupFunction(&cleanupFirst);
    manager_->addCleanupFunction(&cleanupSecond);
    manager_->addCleanupFunction(&cleanupThird);
    // Ending the manager runs the functions in reverse order of registration: 1, 2, 3 were added,
    // so 3, 2, 1 is recorded. A context still has to be current for each of them.
    manager_.reset();
    EXPECT_EQ(g_cleanupOrder, (std::vector<int> { 3, 2, 1 }));
    EXPECT_TRUE(g_cleanupHadContext);
    EXPECT_EQ(QGLManager_::instance(), nullptr);
    // The static interface must answer false once the manager is gone, instead of reaching for a
    // missing instance.
    EXPECT_FALSE(OpenGlManager::isInitialized());
}

TEST_F(ManagerTest, ScreenQuadIsSharedAndEndsWithTheManager)
{
    manager_ = std::make_unique<QGLManager_>();
    GLuint indexBuffer = 0;
    std::array<int, 4> drawn {};
    manager_->runWithContextData([&](OglContextData& data) {
        OglUtils::OglMesh* quad = OGLHelpers::screenQuad();
        EXPECT_EQ(OGLHelpers::screenQuad(), quad);
        // Six indices make two triangles. The stride is three position floats and two uv floats:
        // (3 + 2) * 4 = 20 bytes.
        EXPECT_EQ(quad->indexCount(), 6u);
        EXPECT_EQ(quad->vertices().stride(), 20);
        // Kept beyond the manager's life, to check at the end that the buffer was really deleted.
        indexBuffer = quad->indexBuffer();

        // The quad covers the target, uv (0, 0) at the bottom left.
        OglUtils::OglAutoTexture target
            = OglUtils::OglAutoTexture::create({ 4, 4, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 });
        data.framebufferBinder.attachTextures(target.texture(), 0, OglUtils::OglTexture {});
        OglUtils::OglStates states;
        data.framebuffer.setupStates(states);
        data.setStates(states);
        // The fragment shader writes uv into red and green, so a pixel read back shows the texture
        // coordinates at its centre.
        OglUtils::OglProgram* program
            = data.programCache.program("#version 330 core\nin vec3 in_position;\nin vec2 in_uv0;\nout vec2 uv;\n"
                                        "void main() { uv = in_uv0; gl_Position = vec4(in_position, 1.0); }\n",
                "#version 330 core\nin vec2 uv;\nout vec4 c;\nvoid main() { c = vec4(uv, 0.0, 1.0); }\n",
                OglUtils::defaultVertexAttributes());
        {
            OglUtils::OglProgram::Binder binder(*program);
            OglUtils::OglMesh::Binder mesh(*quad, program->attributeLocations());
            mesh.drawElements(GL_TRIANGLES);
        }
        uint8_t p[4];
        // The centre of pixel (3, 0) in a 4x4 target has u = 3.5 / 4 = 0.875, about 223, and v =
        // 0.5 / 4 = 0.125, about 32. The limits 200 and 50 leave room for rounding.
        glReadPixels(3, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        drawn = { p[0], p[1], p[2], p[3] };
        // The target texture is released when the lambda ends, so it is detached from the
        // framebuffer first.
        data.framebufferBinder.attachTextures(OglUtils::OglTexture {}, 0, OglUtils::OglTexture {});
    });
    EXPECT_GT(drawn[0], 200); // right edge: u near 1
    EXPECT_LT(drawn[1], 50); // bottom row: v near 0
    manager_.reset();

    manager_ = std::make_unique<QGLManager_>();
    manager_->runInContext([&] {
        // The new context joins the same global share group, so a leaked buffer would still be
        // visible. This check must come before screenQuad(), which may create a buffer that reuses
        // the old id.
        EXPECT_FALSE(glIsBuffer(indexBuffer));
        // The second manager must get a usable quad too, even though the first one's ended with
        // it.
        EXPECT_NE(OGLHelpers::screenQuad(), nullptr);
    });
}
