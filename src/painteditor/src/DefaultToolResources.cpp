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

AbstractResource* createParticles(const QString& name, const QString& url, ResourceContext* context)
{
    const ParticleResourceFactory& factory = particleFactory();
    return factory ? factory(name, QUrl(url), context) : nullptr;
}
} // namespace

void setParticleResourceFactory(ParticleResourceFactory factory)
{
    particleFactory() = std::move(factory);
}

DefaultToolResources::DefaultToolResources()
{
    initPainteditorResources();
    ResourcesManager_* manager = ResourcesManager_::instance();
    if (!manager)
        return;
    context_ = manager->createContext(QStringLiteral("tool"), nullptr, 0);

    AbstractResource* emitter
        = createParticles(QStringLiteral("default_emitter"), QStringLiteral("qt:///default_emitter.pkfx"), context_);
    if (emitter)
        emitter->setUsage(AbstractResource::EMITTER);
    owners_.emplace_back(emitter);
    g_emitter = emitter;

    AbstractResource* receiver
        = createParticles(QStringLiteral("default_receiver"), QStringLiteral("qt:///default_receiver.pkfx"), context_);
    if (receiver)
        receiver->setUsage(AbstractResource::RECEIVER);
    owners_.emplace_back(receiver);
    g_receiver = receiver;

    ResourceTavrelPackage* package = ResourceTavrelPackage::createFromUrl(
        QStringLiteral("shape"), QUrl(QStringLiteral("qt:///shape.tvar")), context_);
    if (package) {
        for (const LockedRef<ResourceTavrel>& graph : package->graphs()) {
            if (!graph)
                continue;
            graph->setUsage(AbstractResource::MASK);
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
    for (Owner<AbstractResource>& owner : owners_)
        owner.reset();
    owners_.clear();
    if (context_)
        if (ResourcesManager_* manager = ResourcesManager_::instance())
            manager->removeContext(context_);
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
