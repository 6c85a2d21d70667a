#pragma once

// Everything one paint engine knows and does: the mirror of the paint document (one engine object per document
// object, kept in the registry and made by the factory), the registered outputs, the GPU-side resource set and
// the readback worker.
//
// Threads: the document operations (setDocument, update, setProjectNode, refreshForScene, fullRefresh) and
// registerOutput run on the caller thread, only while no frame is queued or running (the front end's busy flag
// is clear), and take no lock. renderFrame, flushDeferredGl and the destructor run on the engine thread with the
// engine's context current. progress, resume and the delivery-paused flag may be used from any thread: the
// progress counters are plain 32-bit values, the flags atomics changed by exchange. While delivery is paused
// inside a frame the engine thread runs the back end's event loop until resume posts "quit".

#include "paintdata/src/DataDocument.h"
#include "paintengine/src/core/BackEndResourceSet.h"
#include "paintengine/src/core/EngineChangeSet.h"
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineDagNodeBase.h"
#include "paintengine/src/core/EngineDagNodeContext.h"
#include "paintengine/src/core/EngineDagScheduler.h"
#include "paintengine/src/core/EngineFactory.h"
#include "paintengine/src/core/EngineObjectContext.h"
#include "paintengine/src/core/EngineObjectRegistry.h"
#include "paintengine/src/core/EngineReadbackWorker.h"

#include <QVector>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QEventLoop;
class QObject;
struct aiScene;

namespace Qvx {
class ResourceContext;
class CollisionMesh;
namespace OglUtils {
class OglContextData;
}
} // namespace Qvx

namespace Qvx::PaintEngine {

class EngineDocument;
class EngineMaterial;
class EngineMeshCacheBase;
class EngineTextureSetContext;
class EngineOutput;
class EngineParticleScene;
struct EngineChannelOutputRequest;
struct EngineMaterialOutputRequest;
struct PostProcessSettings;

// What the front end hands one frame: the scene's imported meshes, the collision structures of its mesh, the
// particle mesh (null while no particle scene is given), the budgets override of this frame (null: none) and
// the scene's polygon starts (per scene mesh; null: every face is its own polygon).
struct EngineFrameInputs
{
    const aiScene* scene = nullptr;
    const CollisionMesh* collisionMesh = nullptr;
    const EngineParticleScene* particleMesh = nullptr;
    const EngineBudgets* budgets = nullptr;
    const QVector<QVector<uint8_t>>* polygonStarts = nullptr;
};

class alignas(64) EngineBackEnd
{
public:
    static constexpr uint64_t kReadbackBudget = uint64_t(512) << 20;

    // The event loop of paused deliveries gets `owner` as its parent (the front end, on the engine thread).
    EngineBackEnd(QObject* owner, const EngineBudgets& budgets, const std::string& name);
    ~EngineBackEnd();
    EngineBackEnd(const EngineBackEnd&) = delete;
    EngineBackEnd& operator=(const EngineBackEnd&) = delete;

    static void* operator new(std::size_t size) { return ::operator new(size, std::align_val_t(64)); }
    static void operator delete(void* p) { ::operator delete(p, std::align_val_t(64)); }

    // Caller thread, engine idle.
    //
    // Drops every output (each announced), clears the registry and mirrors the document from scratch.
    void setDocument(const PaintData::DataDocument& root);
    // Applies a change batch: records sorted and de-duplicated, applied children first up the engine tree,
    // pending nodes evaluated, outputs whose pin changed dropped. Without a mirror it is setDocument.
    void update(const PaintData::DataDocument& root, const EngineChangeBatch& batch, const PaintData::UidIndex& uids);
    void setProjectNode(const void* projectNode);
    // The resource context of the project the document belongs to; bitmap URLs are resolved in it. A change
    // mirrors the document again, as the same URL may now name another resource.
    void setResourceContext(ResourceContext* resources);
    ResourceContext* resourceContext() const { return resources_; }
    // The OpenGL procedural pool graphs render through (null: procedural sources and filters render nothing).
    // It must live on the engine thread, whose context its results are made in. A change mirrors the document
    // again, as every graph instance came from the old pool.
    void setProceduralPool(Tavrels::TavrelsPoolGL* pool);
    Tavrels::TavrelsPoolGL* proceduralPool() const { return proceduralPool_; }
    void refreshForScene();
    // Every output dropped, then nothing stays valid: a full change to every engine object, parents first.
    void fullRefresh();
    // The pending change of the tree committed and the pending nodes evaluated, producers first.
    void propagatePending(EngineObjectContext& context);

    // A channel output tied to its pin, or null (after a message) when the request does not resolve.
    EngineOutput* registerOutput(
        const EngineChannelOutputRequest& request, const PostProcessSettings& settings, uint64_t id);
    // A one-shot output over a client texture, or null when the texture set has no mirror.
    EngineOutput* registerOutput(
        const EngineMaterialOutputRequest& request, const PostProcessSettings& settings, uint64_t id);
    // The output goes at the next update or frame start (its result is gone).
    void unregisterOutput(uint64_t id);

    // Any thread: (done, total), read without a lock.
    std::pair<int64_t, int64_t> progress() const;

    // Engine thread.
    bool hasDeferredGlWork() const;
    void flushDeferredGl();
    // Lets a failure of the frame through, after dropping the frame's jobs and any budgets override.
    void renderFrame(const EngineFrameInputs& inputs, OglUtils::OglContextData& glData);
    void ensureResourceSet();
    void resetResourceSet();

    // Any thread.
    void resume();
    std::atomic<uint8_t>& deliveryPaused() { return deliveryPaused_; }
    std::atomic<uint8_t>& cancelRequested() { return cancelRequested_; }

    std::function<void(EngineOutput&)> outputFinished;
    std::function<void(uint64_t)> outputDropped;

    EngineObjectRegistry& registry() { return registry_; }
    EngineFactory& factory() { return factory_; }
    EngineDocument* documentMirror() const { return documentMirror_.get(); }
    // The engine's copy of the document root, null before the first setDocument.
    const PaintData::DataDocument* documentPart() const { return documentCopy_.get(); }
    const std::vector<std::unique_ptr<EngineOutput>>& outputs() const { return outputs_; }
    bool resourceSetEngaged() const { return resourceSet_.has_value(); }
    BackEndResourceSet* resourceSet() { return resourceSet_ ? &*resourceSet_ : nullptr; }
    const EngineBudgets& budgets() const { return budgets_; }
    // Engine thread, GL context current, no frame running: the engine's own budgets become these; caches and
    // pools already made shrink to them at once.
    void setBudgets(const EngineBudgets& budgets);
    const std::string& name() const { return name_; }
    EngineReadbackWorker& readbackWorker() { return *readbackWorker_; }
    const void* projectNode() const { return projectNode_; }
    int64_t generation() const { return generation_; }
    uint64_t frameCounter() const { return frameCounter_; }
    QEventLoop* eventLoop() const { return eventLoop_.get(); }

private:
    EngineObjectContext objectContext(const PaintData::UidIndex* uids, const EngineChangeSet* changes);
    void dropAllOutputs();
    void removeUnregisteredOutputs();
    void discardPendingNodes();
    // What a frame that threw leaves behind, undone: its jobs, the reads they reserved, a budgets override.
    void abandonFrame(bool budgetsOverridden);

    // The document part: the engine's own copy of the document, which the mirrors' snapshots live in.
    std::unique_ptr<PaintData::DataDocument> documentCopy_;
    EngineObjectRegistry registry_;
    EngineFactory factory_;
    std::atomic<int32_t> progressDone_ { 0 };
    std::atomic<int32_t> progressTotal_ { 100 };
    EngineBudgets budgets_;
    std::string name_;
    std::unique_ptr<EngineReadbackWorker> readbackWorker_;
    std::optional<BackEndResourceSet> resourceSet_;
    std::vector<std::unique_ptr<EngineOutput>> outputs_;
    std::unique_ptr<EngineDocument> documentMirror_;
    Tavrels::TavrelsPoolGL* proceduralPool_ = nullptr;
    const void* projectNode_ = nullptr;
    ResourceContext* resources_ = nullptr;
    std::atomic<uint8_t> cancelRequested_ { 0 };
    alignas(64) std::atomic<uint8_t> deliveryPaused_ { 0 };
    std::unique_ptr<QEventLoop> eventLoop_;
    int64_t generation_ = -1;
    uint64_t frameCounter_ = 0;
    // How texture sets build their mesh caches, handed to every frame.
    std::function<std::unique_ptr<EngineMeshCacheBase>(const EngineTextureSetContext&)> buildMeshCache_;
    std::function<uint64_t(const EngineTextureSetContext&)> estimateMeshCacheBytes_;
    // Ids whose results went away (any thread), removed at the next update or frame start.
    std::mutex unregisteredMutex_;
    std::vector<uint64_t> unregistered_;
    // The jobs of one texture set in a frame; kept from frame to frame with their storage.
    struct TextureSetJobs
    {
        EngineMaterial* textureSet = nullptr;
        std::vector<EngineChannelFormat> channels;
        std::unique_ptr<EngineDagFrameJobs> jobs;
        std::vector<EngineDagNodeBase*> requested;
    };
    TextureSetJobs& jobsOf(EngineDagNodeBase& node);

    // Reused by every frame, so that a frame like the last allocates nothing for them.
    std::vector<TextureSetJobs> jobSets_;
    std::size_t jobSetCount_ = 0;
    std::vector<EngineOutput*> outputView_;
    std::vector<EngineDagNodeContext*> jobOrder_;
    std::vector<EngineDagNodeBase*> nodeOrder_;
    EngineDagScheduleScratch scheduleScratch_;
};

} // namespace Qvx::PaintEngine
