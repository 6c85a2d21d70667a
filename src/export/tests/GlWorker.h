#pragma once

#include "oglutils/src/OpenGlManager.h"
#include "oglutils/src/QGLManager_.h"
#include "oglutils/src/ScreenQuad.h"
#include "shaders/src/TextureCache.h"

#include <QThread>
#include <memory>

namespace ExportTest {

using namespace Qvx;

// The export's GL worker thread with a context of its own, which shares nothing with the other tests'
// contexts. The default textures and the full-screen quad are kept for the whole process by GL name, so the
// worker makes its own on start and drops them before it ends: names made there must not serve another
// context after.
class GlWorker
{
public:
    GlWorker()
    {
        thread.setObjectName(QStringLiteral("Material Sampling Thread"));
        thread.start();
        manager->createThreadContext(&thread, true);
        OGLHelpers::forgetScreenQuad();
        releaseSharedObjects();
    }
    ~GlWorker()
    {
        releaseSharedObjects();
        thread.quit();
        thread.wait();
        manager.reset();
    }
    GlWorker(const GlWorker&) = delete;
    GlWorker& operator=(const GlWorker&) = delete;

    std::unique_ptr<QGLManager_> manager = std::make_unique<QGLManager_>();
    QThread thread;

private:
    static void releaseSharedObjects()
    {
        OpenGlManager::runOnWorkerThread([](OglUtils::OglContextData&) {
            OGLHelpers::releaseTextureCache();
            OGLHelpers::releaseScreenQuad();
        }).wait();
    }
};

} // namespace ExportTest
