/*
 * Adapts the paint engine's front end to the IEngineFrontEnd interface, translating documents,
 * change records, output requests and options into the engine's own types. Results of
 * registerOutput are wrapped in an EngineResultBinding that shares the registry with this object.
 * When the engine finishes an output it reports its own result; the registry maps the result's id
 * back to the binding, which is what listeners receive. The registry is guarded by a mutex, and
 * the signals are forwarded directly in the thread that emits them.
 */
#include "engineintegration/src/EngineFrontEndBinding.h"

#include "data/src/ClassDescriptor.h"
#include "data/src/DataContext.h"
#include "data/src/DataObjectBase.h"
#include "data/src/UidIndex.h"
#include "engineintegration/src/EngineResultBinding.h"
#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/EngineFrontEnd.h"
#include "paintengine/src/core/EngineOutput.h"
#include "paintengine/src/core/EngineResult.h"
#include "renderer/src/ResourceCollisionMesh.h"
#include "resources/src/ResourceScene.h"
#include "resources/src/TavrelPools_.h"
#include "resources/src/TavrelsPoolGL.h"

#include <algorithm>
#include <cstring>

namespace Qvx {

void EngineResultRegistry::add(uint64_t id, EngineResultBinding* binding)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The map stores a plain pointer and owns nothing. Adding an id again replaces the earlier
    // binding.
    bindings_[id] = binding;
}

void EngineResultRegistry::remove(uint64_t id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing an id that is not there does nothing, so removing twice is harmless.
    bindings_.erase(id);
}

EngineResultBinding* EngineResultRegistry::find(uint64_t id) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = bindings_.find(id);
    // Null means no binding is registered under the id; outputs arriving for it are then not
    // forwarded.
    return it == bindings_.end() ? nullptr : it->second;
}

namespace {

PaintEngine::PostProcessSettings settingsOf(const OutputOptions& options)
{
    PaintEngine::PostProcessSettings settings;
    settings.kind = options.kind;
    settings.alphaMode = options.option0;
    settings.paddingFill = options.option1;
    settings.dilation = options.option2;
    // The flags are numbers in the options, and any non-zero value counts as set.
    settings.heightToNormal = options.flag0 != 0;
    settings.flipGreen = options.flag1 != 0;
    return settings;
}

} // namespace

// The registry is held by shared_ptr because the bindings handed out by bind() keep it too and may
// outlive this object. A null name becomes an empty string.
EngineFrontEndBinding::EngineFrontEndBinding(
    const PaintEngine::EngineBudgets& budgets, QThread* engineThread, const char* name)
    : registry_(std::make_shared<EngineResultRegistry>())
    , frontEnd_(std::make_unique<PaintEngine::EngineFrontEnd>(budgets, engineThread, name ? name : ""))
{
    // The application's OpenGL procedural pool, when it runs on this engine's thread: graphs then render
    // inside the engine's frames and hand their textures over in its context.
    if (Tavrels::TavrelPools_* pools = Tavrels::TavrelPools_::instance()) {
        auto* gl = dynamic_cast<Tavrels::TavrelsPoolGL*>(pools->pool(1));
        // A pool living in another thread is left out, as its textures could not be handed over in
        // this engine's context. The cast also gives null when the pool in this slot is of another
        // kind.
        if (gl && gl->thread() == engineThread)
            frontEnd_->setProceduralPool(gl);
    }
    // A direct connection runs in the emitting thread and needs no event loop on the receiving
    // side, so listeners must be ready to be called there.
    connect(frontEnd_.get(), &PaintEngine::EngineFrontEnd::finished, this, &IEngineFrontEnd::finished,
        Qt::DirectConnection);
    // The lambda keeps its own reference to the registry, so the lookup does not go through this
    // object's member.
    const std::shared_ptr<EngineResultRegistry> registry = registry_;
    connect(
        frontEnd_.get(), &PaintEngine::EngineFrontEnd::outputFinished, this,
        [this, registry](PaintEngine::EngineResult* result) {
            // A result whose binding is not in the registry is dropped silently.
            if (EngineResultBinding* binding = registry->find(result->id()))
                emit outputFinished(*binding);
        },
        Qt::DirectConnection);
}

std::unique_ptr<IEngineFrontEnd> EngineFrontEndBinding::create(
    const PaintEngine::EngineBudgets& budgets, QThread* engineThread, const char* name)
{
    return std::make_unique<EngineFrontEndBinding>(budgets, engineThread, name);
}

EngineFrontEndBinding::~EngineFrontEndBinding()
{
    // Delivery is resumed before the front end is destroyed, and the front end is destroyed here
    // in the body instead of with the members. The registry and this object's signals therefore
    // still exist for whatever the engine emits while it shuts down.
    frontEnd_->resumeOutputDelivery();
    frontEnd_.reset();
}

void EngineFrontEndBinding::setDocument(const Object& document)
{
    // The object is dereferenced as a DataDocument without a check, so the caller must pass a
    // valid document of that class.
    frontEnd_->setDocument(*document.as<PaintData::DataDocument>());
}

void EngineFrontEndBinding::setProjectNode(const QVariant& projectNode)
{
    // Copied into the member first, because the address passed on below has to stay valid after
    // this call returns. An invalid variant is passed as null.
    projectNode_ = projectNode;
    frontEnd_->setProjectNode(projectNode_.isValid() ? &projectNode_ : nullptr);
    // The project node is the resource context the project's data context carries: the document's resource
    // URLs are relative to it.
    frontEnd_->setResourceContext(static_cast<ResourceContext*>(projectNode_.value<void*>()));
}

void EngineFrontEndBinding::setSceneResources(const SceneResources& resources)
{
    PaintEngine::EngineSceneResources scene;
    // The casts give null for a resource that is missing or of another type, so the engine gets
    // either the right type or nothing.
    scene.meshScene = qobject_cast<ResourceScene*>(resources.meshScene.data());
    scene.collisionMesh = qobject_cast<ResourceCollisionMesh*>(resources.collisionMesh.data());
    scene.particleMesh = qobject_cast<AbstractResource*>(resources.particleScene.data());
    frontEnd_->setSceneResources(scene);
}

PaintEngine::EngineChangeBatch EngineFrontEndBinding::changeBatch(const DocumentChanges& changes)
{
    PaintEngine::EngineChangeBatch batch;
    batch.reserve(changes.size());
    // One entry per record, in the same order and with duplicates kept; nothing is merged here.
    for (const DocumentChange& change : changes)
        batch.push_back({ change.uid, change.declaringClass, int32_t(change.position) });
    return batch;
}

void EngineFrontEndBinding::update(const Object& document, const DocumentChanges& changes)
{
    // The engine gets the uid index of the document's own context, so that the uids in the batch
    // can be resolved against the same document. The document must therefore belong to a context.
    const PaintData::UidIndex& uids = document.context()->uidIndex();
    frontEnd_->update(*document.as<PaintData::DataDocument>(), changeBatch(changes), uids);
}

std::unique_ptr<IEngineResult> EngineFrontEndBinding::bind(std::unique_ptr<PaintEngine::EngineResult> result)
{
    // A null result stays null instead of being wrapped, so callers of both registerOutput
    // overloads can test what they get back.
    if (!result)
        return nullptr;
    // The binding takes ownership of the engine result.
    return std::make_unique<EngineResultBinding>(std::move(result), registry_);
}

std::unique_ptr<IEngineResult> EngineFrontEndBinding::registerOutput(
    const OutputRequest& request, const OutputOptions& options)
{
    PaintEngine::EngineChannelOutputRequest channel;
    channel.objectUid = request.uid;
    // The tile travels in the request's field named reserved, and the pin selector in the one
    // named output; the overload for materials does the same.
    channel.uvTile = request.reserved;
    channel.log2Size = request.resolutionLog2;
    channel.channelType = request.channel;
    channel.pinSelector = request.output;
    return bind(frontEnd_->registerOutput(channel, settingsOf(options)));
}

std::unique_ptr<IEngineResult> EngineFrontEndBinding::registerOutput(
    const MaterialRenderRequest& request, const OutputOptions& options)
{
    // The three pass-through words carry the client texture: its GL name, its width and height (low and high
    // halves) and its internal format.
    PaintEngine::EngineMaterialOutputRequest material;
    material.texture.id = GLuint(request.passThrough[0]);
    // For the word 0x0000040000000800 the low half gives a width of 2048 and the high half a
    // height of 1024.
    material.texture.desc.width = uint32_t(request.passThrough[1] & 0xffffffffu);
    material.texture.desc.height = uint32_t(request.passThrough[1] >> 32);
    material.texture.desc.internalFormat = GLenum(request.passThrough[2]);
    material.objectUid = request.request.uid;
    material.uvTile = request.request.reserved;
    material.log2Size = request.request.resolutionLog2;
    material.channelType = request.request.channel;
    material.pinSelector = request.request.output;
    material.materialUid = request.materialUid;
    return bind(frontEnd_->registerOutput(material, settingsOf(options)));
}

void EngineFrontEndBinding::requestRender(const RenderOptions& options)
{
    // The budgets count only when engaged is set; otherwise the overload without arguments is
    // called and they are ignored.
    if (options.engaged)
        frontEnd_->requestRender(options.budgets);
    else
        frontEnd_->requestRender();
}

void EngineFrontEndBinding::cancelRender()
{
    frontEnd_->cancelRender();
}

void EngineFrontEndBinding::waitIdle()
{
    frontEnd_->waitIdle();
}

void EngineFrontEndBinding::holdOutputs()
{
    frontEnd_->holdOutputs();
}

void EngineFrontEndBinding::releaseOutputs()
{
    frontEnd_->releaseOutputs();
}

bool EngineFrontEndBinding::isHoldingOutputs() const
{
    return frontEnd_->isHoldingOutputs();
}

// The engine makes no mirror of a physics emitter yet (there are no particle brushes), so no particle lives in it:
// a particle stroke settles as soon as its last point is recorded.
void EngineFrontEndBinding::setBudgets(const std::array<uint64_t, 6>& budgets)
{
    frontEnd_->setBudgets(budgets);
}

std::pair<uint64_t, uint64_t> EngineFrontEndBinding::computationProgress() const
{
    const auto [done, expected] = frontEnd_->computationProgress();
    // The total is at least 1, so a caller can divide by it, and done is kept between 0 and the
    // total. Done 0 of 0 gives {0, 1}, 5 of 3 gives {3, 3}, and -1 of 4 gives {0, 4}.
    const uint64_t total = expected > 0 ? uint64_t(expected) : 1;
    return { std::min(done > 0 ? uint64_t(done) : 0, total), total };
}

uint64_t EngineFrontEndBinding::liveParticleCount(uint64_t) const
{
    // The argument is ignored, so a caller waiting for the count to reach 0 can go on at once.
    return 0;
}

} // namespace Qvx
