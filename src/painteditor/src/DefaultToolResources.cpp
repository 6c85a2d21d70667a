/*
 * Loads the default emitter, receiver and brush shape and publishes them through three file-level
 * pointers that the free functions at the end return. The DefaultToolResources holder owns the
 * resources; the pointers do not. They serve one holder at a time, as a second would overwrite
 * them and the destruction of either clears them. The particle factory must be set before the
 * holder is built, because the effects are requested only in the constructor.
 */
#include "painteditor/src/DefaultToolResources.h"

#include "resources/src/AbstractResource.h"
#include "resources/src/ResourceContext.h"
#include "resources/src/ResourceTavrel.h"
#include "resources/src/ResourceTavrelPackage.h"
#include "resources/src/ResourcesManager.h"

#include <utility>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initPainteditorResources()
{
    // In a static library, the linker may drop the generated resource data unless something refers
    // to it; this macro does.
    Q_INIT_RESOURCE(painteditor);
}

namespace Qvx {

namespace {
AbstractResource* g_emitter = nullptr;
AbstractResource* g_receiver = nullptr;
ResourceTavrel* g_shape = nullptr;

// A graph's resource name is its package's name, "/" and its identifier ("shape//shape/shape"); the name the
// package gives the graph is the identifier without its leading "/".
bool isShapeGraph(const ResourceTavrel& graph)
{
    // Both sides are compared in lower case. An identifier "/Shape/Shape" loses one leading slash
    // and matches "shape/shape"; the graph's plain name is tried as well.
    const QString shape = QStringLiteral("shape/shape");
    QString inPackage = graph.identifier();
    if (inPackage.startsWith(QLatin1Char('/')))
        inPackage.remove(0, 1);
    return inPackage.toLower() == shape || graph.name().toLower() == shape;
}

ParticleResourceFactory& particleFactory()
{
    static ParticleResourceFactory factory;
    return factory;
}

} // namespace

void initPaintEditorResources()
{
    // The static initialiser runs the registration once, on the first call; the comma expression
    // only supplies a value to store.
    static const bool registered = (initPainteditorResources(), true);
    (void)registered;
}

void setParticleResourceFactory(ParticleResourceFactory factory)
{
    particleFactory() = std::move(factory);
}

DefaultToolResources::DefaultToolResources()
{
    initPaintEditorResources();
    ResourcesManager_* manager = ResourcesManager_::instance();
    // Without a manager the context stays null and no resource is loaded.
    if (!manager)
        return;
    context_ = manager->createContext(QStringLiteral("tool"), nullptr, 0);

    g_emitter = addParticles(
        QStringLiteral("default_emitter"), QStringLiteral("qt:///default_emitter.pkfx"), AbstractResource::EMITTER);
    g_receiver = addParticles(
        QStringLiteral("default_receiver"), QStringLiteral("qt:///default_receiver.pkfx"), AbstractResource::RECEIVER);

    ResourceTavrelPackage* package = ResourceTavrelPackage::createFromUrl(
        QStringLiteral("shape"), QUrl(QStringLiteral("qt:///shape.tvar")), context_);
    if (package) {
        for (const LockedRef<ResourceTavrel>& graph : package->graphs()) {
            if (!graph)
                continue;
            graph->setUsage(AbstractResource::MASK);
            // The loop does not stop at a match, since the remaining graphs still need their
            // usage; if several match, the last one wins.
            if (isShapeGraph(*graph))
                g_shape = graph.get();
        }
    }
    owners_.emplace_back(static_cast<AbstractResource*>(package));
}

DefaultToolResources::~DefaultToolResources()
{
    g_emitter = nullptr;
    g_receiver = nullptr;
    g_shape = nullptr;
    // The explicit loop fixes the release order as emitter, receiver, package, which
    // vector::clear() does not promise. The context goes last because the resources were made in
    // it.
    for (Owner<AbstractResource>& owner : owners_)
        owner.reset();
    owners_.clear();
    if (context_)
        if (ResourcesManager_* manager = ResourcesManager_::instance())
            manager->removeContext(context_);
}

AbstractResource* DefaultToolResources::addParticles(
    const QString& name, const QString& url, AbstractResource::Usage usage)
{
    // An empty factory is tested first, since calling an empty std::function throws. A null effect
    // still takes its place in owners_, which keeps the creation order.
    const ParticleResourceFactory& factory = particleFactory();
    AbstractResource* effect = factory ? factory(name, QUrl(url), context_) : nullptr;
    if (effect)
        effect->setUsage(usage);
    owners_.emplace_back(effect);
    return effect;
}

ResourceContext* DefaultToolResources::context() const
{
    return context_;
}

AbstractResource* defaultEmitter()
{
    return g_emitter;
}

AbstractResource* defaultReceiver()
{
    return g_receiver;
}

ResourceTavrel* defaultShape()
{
    return g_shape;
}

} // namespace Qvx
