#pragma once

#include "engines/materialengine/src/TavrelEngine.h"
#include "engines/materialengine/src/TavrelLinker.h"
#include "tavrelair/src/EngineApi.h"
#include "tavrelair/src/LinkTables.h"
#include "tavrelair/src/OutputFormat.h"
#include "tavrelair/src/TextureReleaser.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class QLibrary;

namespace TavrelAir {

class RenderCallbacks;
class RenderResultBase;

// The memory budget and the processor cores a renderer's engine may use.
struct RendererOptions
{
    std::uint64_t memoryBudget = 0x10000000;
    std::uint64_t coreCount = 2;
};

namespace Details {

class LinkData;
class LinkTables;
struct LinkContext;

// What the link step needs of a graph state: its uid, its link tables and its link data. The render worker's
// graph states implement it.
class LinkableState
{
public:
    virtual ~LinkableState() = default;
    virtual std::uint32_t stateUid() const = 0;
    virtual LinkTables& linkTables() = 0;
    // Null when the state has nothing to link.
    virtual const LinkData* linkData() const = 0;
};

// What the engine's callbacks need of the run that pushed a batch: its binding, the type of each engine
// output it asked for, where results go, and the completion of each processed push.
class RenderBatch
{
public:
    virtual ~RenderBatch() = default;
    virtual class EngineBinding* engineBinding() = 0;
    // The output's type code, or -1 when the batch did not ask for it.
    virtual std::int32_t outputType(std::uint32_t engineIndex) const = 0;
    // Takes ownership of the result (which may be null).
    virtual void outputComputed(std::uint32_t engineIndex, RenderResultBase* result) = 0;
    virtual void processed() = 0;
};

// Ties the framework to one engine library at a time and holds everything engine-side: the entry table, the
// engine context with its callbacks, the handle that renders, the linker, the linked binaries, the hardware
// record and the queue of textures to give back.
//
// Threads: link, the engine callbacks, releasePendingTextures and releaseEngineObjects run on the render
// thread. queueTextureRelease (under `textureQueueLock`), stop and setRenderOptions (under `handleLock`) may
// be called from any thread; the two locks are never held together.
class EngineBinding : public TextureReleaser
{
public:
    using HardwareResources = std::array<std::uint8_t, 112>;

    EngineBinding(const RendererOptions& options, QLibrary* module = nullptr);
    EngineBinding(const EngineBinding&) = delete;
    EngineBinding& operator=(const EngineBinding&) = delete;
    ~EngineBinding() override;

    std::int32_t bindingUid() const override { return uid_; }
    void queueTextureRelease(const TavrelTextureDescriptor& texture) override;

    // Links every state, in order, into one binary and renders it on a new handle that inherits the old one's
    // cache; fills each state's translated uids and engine indexes and marks it linked. Answers true.
    bool link(RenderCallbacks* callbacks, const std::vector<LinkableState*>& states);
    // False when the engine cannot apply them (state bit 0x8); true without a handle.
    bool setRenderOptions(const RendererOptions& options);
    void stop();
    void flush();
    void restoreRenderStates();
    void releasePendingTextures();
    // The handle, the queued textures and the context (render thread, when the loop ends).
    void releaseEngineObjects();
    // False (the binding then keeps its previous entry table) for a module that is not an engine library.
    bool switchEngineLibrary(QLibrary* module);

    // The result of an output the engine reports computed: an image, a value, or null.
    RenderResultBase* takeComputedOutput(TavrelHandle* handle, std::uint32_t engineIndex, std::int32_t type);

    const EngineApi& api() const { return api_; }
    const HardwareResources& hardwareResources() const { return hardware_; }
    TavrelHandle* engineHandle() const { return engineHandle_; }
    TavrelContext* engineContext() const { return engineContext_; }
    std::size_t pendingTextureCount() const;

    static HardwareResources makeHardwareResources(const RendererOptions& options);
    // Registered with every engine context.
    static void onOutputComputed(TavrelHandle* handle, std::uint32_t outputIndex, void* batch);
    static void onProcessed(TavrelHandle* handle, void* batch);

private:
    void createLinker();
    void releaseLinker();
    void createContext(RenderCallbacks* callbacks);

    std::int32_t uid_;
    EngineApi api_;
    TavrelContext* engineContext_ = nullptr;
    std::vector<char> linkedBinaries_[2];
    std::uintptr_t cacheMapping_ = 0;
    TavrelHandle* engineHandle_ = nullptr;
    mutable std::mutex handleLock_;
    TavrelLinkerContext* linkerContext_ = nullptr;
    TavrelLinkerHandle* linkerHandle_ = nullptr;
    HardwareResources hardware_ {};
    // The state being pushed: the linker's rename reports go to its tables.
    LinkContext* currentContext_ = nullptr;
    friend void linkReport(TavrelLinkerHandle*, int32_t, const void*, size_t);
    std::deque<TavrelTextureDescriptor> textureReleaseQueue_;
    mutable std::mutex textureQueueLock_;
    std::atomic<bool> texturesPending_ { false };
};

// The name the render worker's pieces use.
using EngineInstance = EngineBinding;

} // namespace Details
} // namespace TavrelAir
