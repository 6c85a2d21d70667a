#pragma once

// The process-wide bake manager: the registry of baker factories by identifier ("GLMapBakerManager.AOFromDetail"),
// the offscreen GL context every baker of the library works in, and the bake driver that checks a baker, reads its
// output parameters, runs it and reports failures on the library's logger.
//
// instance() may be called first from any thread (the construction happens once). Everything else runs on the
// thread that bakes; the manager has no lock. The context is made current only by the thread it lives in, so a
// manager used from another thread leaves GL alone (a bag needs none).

#include "image/src/Surface.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QSharedPointer>
#include <QSize>
#include <functional>
#include <memory>

namespace Qvx {
class OffscreenContext;
}

namespace Qvx::Baking {

class AbstractBakingContext;
class AbstractMapBaker;
class AbstractMapBakerFactory;
class DetailMapBaker;
class LowPolyMapBaker;
class Scene;

// Bakes at (output size, UV set, dilation width, apply diffusion); bound by the driver's callers to a baker's
// own bake routine and its scenes.
using SurfaceProducer = std::function<QSharedPointer<Surfaces::Surface>(
    const QSize& outputSize, int uvSet, unsigned int dilationWidth, bool applyDiffusion)>;

class GLMapBakerManager
{
    Q_DECLARE_TR_FUNCTIONS(Qvx::Baking::GLMapBakerManager)

public:
    static GLMapBakerManager& instance();
    ~GLMapBakerManager();
    GLMapBakerManager(const GLMapBakerManager&) = delete;
    GLMapBakerManager& operator=(const GLMapBakerManager&) = delete;

    // Makes the context and, only with OpenGL 3.3, registers the factories; once per process (the constructor
    // calls it), a later call does nothing. Before a GUI application exists it makes nothing and may be called
    // again.
    void initialize();

    // Replaces the factory already stored under the identifier.
    void registerFactory(const QByteArray& id, const QSharedPointer<AbstractMapBakerFactory>& factory);
    // In byte order; empty when the GL context could not give OpenGL 3.3.
    QList<QByteArray> bakerIds() const;
    // A new baker with its parameters made, owned by the caller; null for an identifier that is not registered.
    AbstractMapBaker* createBaker(const QByteArray& id);

    // Bakes high-poly detail onto the low-poly scene (the cage may be null). True when the baker's image is this
    // bake's result; on false it must not be used.
    bool bakeDetail(AbstractBakingContext* context, DetailMapBaker* baker, const Scene* lowPoly, const Scene* highPoly,
        const Scene* cage);
    // Bakes a map of the low-poly scene alone.
    bool bakeLowPoly(AbstractBakingContext* context, LowPolyMapBaker* baker, const Scene* lowPoly);
    // The driver behind both: requirements, parameters, the UV set check, the producer, cancellation. A failure
    // leaves the 8 x 8 black map in the baker and logs "<what> (<label>)\n<reason>"; a cancelled bake answers false
    // and keeps the baker's image.
    bool runBake(
        AbstractBakingContext* context, AbstractMapBaker* baker, const Scene* lowPoly, SurfaceProducer producer);

    // Null before initialize or once the application is gone.
    OffscreenContext* context() const;

private:
    GLMapBakerManager();
    // Makes the context current when it lives in this thread and is not current yet.
    void makeContextCurrent() const;
    void releaseContext();

    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx::Baking
