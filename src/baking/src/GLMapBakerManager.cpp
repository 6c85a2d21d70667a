/*
 * Owns the shared GL context and the table of baker factories, and drives each bake from checks to
 * result. The constructor runs initialize(), which makes the context, loads GL and fills the table
 * only if every step succeeds. createBaker() then looks up a factory and prepares the baker's
 * parameters. bakeDetail() and bakeLowPoly() wrap the baker's own routine in a producer and hand
 * it to runBake(), where failures become a black image, a log entry and a false result.
 */
#include "baking/src/GLMapBakerManager.h"

#include "baking/src/AbstractBakingContext.h"
#include "baking/src/AbstractMapBakerFactory.h"
#include "baking/src/BakeUtilities.h"
#include "baking/src/BakingLogger.h"
#include "baking/src/CurvatureMapBaker.h"
#include "baking/src/DetailMapBaker.h"
#include "baking/src/DetailMapBakerFactory.h"
#include "baking/src/LowPolyMapBaker.h"
#include "baking/src/NormalWSMapBaker.h"
#include "baking/src/PositionMapBaker.h"
#include "baking/src/Scene.h"
#include "baking/src/WorldDirectionMapBaker.h"
#include "oglutils/src/ContextGuards.h"
#include "oglutils/src/OffscreenContext.h"
#include "oglutils/src/OglInclude.h"

#include <QGuiApplication>
#include <QMap>
#include <stdexcept>
#include <string>

namespace Qvx::Baking {

struct GLMapBakerManager::Impl_
{
    // Plain view of the object contextHolder owns; the two are set and cleared together.
    OffscreenContext* context = nullptr;
    QSharedPointer<OffscreenContext> contextHolder;
    QMap<QByteArray, QSharedPointer<AbstractMapBakerFactory>> factories;
};

namespace {

void logFailure(const QString& what, const QString& label, const QString& reason)
{
    // The three-argument arg() replaces all places in one pass, so a label or reason that itself
    // contains "%1" is logged unchanged.
    logger().error(std::string()) << QStringLiteral("%1 (%2)\n%3").arg(what, label, reason).toStdString();
}

} // namespace

GLMapBakerManager& GLMapBakerManager::instance()
{
    // A function-local static is constructed once even when several threads arrive together, and
    // is destroyed after main returns.
    static GLMapBakerManager manager;
    return manager;
}

GLMapBakerManager::GLMapBakerManager()
    : impl_(std::make_unique<Impl_>())
{
    initialize();
}

GLMapBakerManager::~GLMapBakerManager() = default;

void GLMapBakerManager::releaseContext()
{
    // A null context lets initialize() run again; the factories stay registered.
    impl_->context = nullptr;
    impl_->contextHolder.reset();
}

void GLMapBakerManager::initialize()
{
    if (impl_->context)
        return;
    // Without a GUI application there is no platform to make a context on: the registry stays empty, and a
    // later call, once the application exists, tries again.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    impl_->contextHolder = QSharedPointer<OffscreenContext>::create(true);
    // Set before the checks below, so a context that turns out unusable is kept and a later call
    // returns at the top instead of trying again.
    impl_->context = impl_->contextHolder.data();
    // The context's Qt objects must go while the application still has its platform; the manager itself lives
    // until after main returns.
    qAddPostRoutine([] { instance().releaseContext(); });
    if (!impl_->context->isValid() || !impl_->context->livesInCurrentThread())
        return;
    // The GL loader needs a current context, so loading happens only under this guard.
    OffscreenContextGuard guard(*impl_->context);
    if (!impl_->context->isCurrent())
        return;
    glewExperimental = GL_FALSE;
    const GLenum loader = glewInit();
    // Takes away an error glewInit() may leave behind, so that a later check does not blame its
    // own call for it.
    glGetError();
    // Leaving here keeps the table empty, so bakerIds() is empty and createBaker() gives null for
    // these identifiers.
    if (loader != GLEW_OK || !GLEW_VERSION_3_3)
        return;
    // The table is sorted by identifier, so the order of these calls has no effect on bakerIds().
    registerFactory("GLMapBakerManager.NormalWS", QSharedPointer<NormalWSMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.WorldDirection", QSharedPointer<WorldDirectionMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.Curvature", QSharedPointer<CurvatureMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.Position", QSharedPointer<PositionMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.HeightFromDetail", QSharedPointer<HeightDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.NormalFromDetail", QSharedPointer<NormalDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.ColorFromDetail", QSharedPointer<ColorDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.AOFromDetail", QSharedPointer<AODetailMapBakerFactory>::create());
    registerFactory(
        "GLMapBakerManager.BentNormalsFromDetail", QSharedPointer<BentNormalsDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.MaskFromDetail", QSharedPointer<MaskDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.ThicknessFromDetail", QSharedPointer<ThicknessDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.TextureFromDetail", QSharedPointer<TextureDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.PositionFromDetail", QSharedPointer<PositionDetailMapBakerFactory>::create());
    registerFactory("GLMapBakerManager.CurvatureFromDetail", QSharedPointer<CurvatureDetailMapBakerFactory>::create());
}

OffscreenContext* GLMapBakerManager::context() const
{
    return impl_->context;
}

void GLMapBakerManager::makeContextCurrent() const
{
    // Does nothing without a usable context or from a foreign thread, which lets createBaker()
    // still make a baker and its parameters there.
    if (impl_->context && impl_->context->isValid() && impl_->context->livesInCurrentThread())
        OffscreenContextGuard guard(*impl_->context);
}

void GLMapBakerManager::registerFactory(const QByteArray& id, const QSharedPointer<AbstractMapBakerFactory>& factory)
{
    impl_->factories.insert(id, factory);
}

QList<QByteArray> GLMapBakerManager::bakerIds() const
{
    return impl_->factories.keys();
}

AbstractMapBaker* GLMapBakerManager::createBaker(const QByteArray& id)
{
    // Comes before create(), so a baker that touches GL while it is made finds the context.
    makeContextCurrent();
    // Held while it creates: a registration from inside create() cannot take it away.
    const QSharedPointer<AbstractMapBakerFactory> factory = impl_->factories.value(id);
    if (!factory)
        return nullptr;
    AbstractMapBaker* baker = factory->create();
    // The factory only makes the object; without this step the baker would be handed out before
    // its parameters are set up.
    if (baker)
        baker->initProperties();
    return baker;
}

bool GLMapBakerManager::bakeDetail(AbstractBakingContext* context, DetailMapBaker* baker, const Scene* lowPoly,
    const Scene* highPoly, const Scene* cage)
{
    // Checked before the lambda is built, because it dereferences both pointers when it runs.
    if (!context || !baker)
        return false;
    // The captured pointers need to live only until runBake() returns, since it calls the producer
    // before that.
    return runBake(context, baker, lowPoly,
        [context, baker, lowPoly, highPoly, cage](const QSize& size, int uvSet, unsigned int dilation, bool diffusion) {
            return baker->bake(*context, lowPoly, highPoly, cage, size, uvSet, dilation, diffusion);
        });
}

bool GLMapBakerManager::bakeLowPoly(AbstractBakingContext* context, LowPolyMapBaker* baker, const Scene* lowPoly)
{
    if (!context || !baker)
        return false;
    return runBake(context, baker, lowPoly,
        [context, baker, lowPoly](const QSize& size, int uvSet, unsigned int dilation, bool diffusion) {
            return baker->bake(*context, lowPoly, size, uvSet, dilation, diffusion);
        });
}

bool GLMapBakerManager::runBake(
    AbstractBakingContext* context, AbstractMapBaker* baker, const Scene* lowPoly, SurfaceProducer producer)
{
    // Repeated because runBake() can also be called directly.
    if (!context || !baker)
        return false;
    makeContextCurrent();
    QString reason;
    if (!baker->checkRequirements(&reason)) {
        // Replaces an image from an earlier bake, so a refused bake cannot leave it looking like a
        // new result.
        baker->setResult(blackMap());
        logFailure(tr("Baker not available"), baker->label(), reason);
        return false;
    }
    // Problems found here are thrown like those inside the producer, so one handler deals with
    // both. Only exceptions derived from std::exception are turned into a false result; others
    // pass to the caller.
    try {
        const QSharedPointer<BakerProperties> properties = baker->properties();
        if (!properties)
            throw std::runtime_error("The baker has no parameters");
        const QSize size = properties->outputSize();
        const int uvSet = properties->uvSet();
        const int dilation = properties->dilationWidth();
        const bool diffusion = properties->applyDiffusion();
        // Every mesh needs the UV set: if one of three lacks set 1, the bake stops with "UV set 1
        // doesn't exist". Without a low-poly scene the check is skipped.
        if (lowPoly && !Scene::allHaveUvSet(lowPoly->meshes(), uvSet))
            throw std::runtime_error("UV set " + std::to_string(uvSet) + " doesn't exist");
        const SurfaceProducer bake = std::move(producer);
        baker->setResult(bake(size, uvSet, unsigned(dilation), diffusion));
        // Cancellation is asked about only after the result is stored, so a cancelled bake keeps
        // its image but still answers false, with no log entry.
        return !context->isCanceled();
    } catch (const std::exception& error) {
        baker->setResult(blackMap());
        // Mesh names in the messages are UTF-8.
        logFailure(tr("Baking failed"), baker->label(), QString::fromUtf8(error.what()));
        return false;
    }
}

} // namespace Qvx::Baking
