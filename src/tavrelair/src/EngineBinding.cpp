/*
 * Turns a list of graph states into one running engine handle and routes the engine's callbacks
 * back to the binding or batch they concern. A link pushes the states into the linker, opens a new
 * handle on the linked binary, moves the old handle's cache over and writes the engine's indexes
 * back into the states' tables. Context and handle calls go through the entry table, so both
 * belong to the library bound when they were made and must be released before another is bound.
 * The first link creates the context. Where both locks are needed, handleLock_ is taken before
 * handlesLock.
 */
#include "tavrelair/src/EngineBinding.h"

#include "tavrelair/src/FrameworkMemory.h"
#include "tavrelair/src/GlobalCallbacks.h"
#include "tavrelair/src/InputImageToken.h"
#include "tavrelair/src/LinkData.h"
#include "tavrelair/src/RenderCallbacks.h"
#include "tavrelair/src/RenderResultImage.h"
#include "tavrelair/src/RenderResultNumericalBase.h"
#include "tavrelair/src/ValueTraits.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace TavrelAir {
namespace Details {
namespace {

// Counts the bindings made so far; the constructor sets the top bit, so the first uid is
// 0x80000001 and all uids are negative as signed numbers.
std::atomic<std::int32_t> bindingCounter { 0 };

// Which binding made each live engine handle: the engine's callbacks receive only the handle.
std::mutex handlesLock;
std::map<TavrelHandle*, EngineBinding*> handleOwners;

// The lock covers only the lookup, so the pointer is good only while the binding lives. Releasing
// the engine objects, which the destructor also does, takes the entry out.
EngineBinding* ownerOf(TavrelHandle* handle)
{
    std::lock_guard<std::mutex> guard(handlesLock);
    auto it = handleOwners.find(handle);
    return it == handleOwners.end() ? nullptr : it->second;
}

void* engineAllocate(size_t size, size_t alignment)
{
    return allocMemory(size, alignment);
}

void engineFree(void* pointer)
{
    freeMemory(pointer);
}

// The token's mutex stays locked until unlockImage gets an image with the same token. An image
// without a token is passed through unlocked.
void lockImage(TavrelHandle*, uint32_t, uint32_t, const TavrelTextureInput** image)
{
    if (image && *image) {
        if (InputImageToken* token = InputImageToken::fromTextureInput(*image))
            token->mutex.lock();
    }
}

void unlockImage(TavrelHandle*, uint32_t, uint32_t, const TavrelTextureInput* image)
{
    if (InputImageToken* token = InputImageToken::fromTextureInput(image))
        token->mutex.unlock();
}

// Serves the engine's cache requests through the host's callbacks. A handle with no registered
// owner is ignored, and the data block is then left untouched.
void engineCache(TavrelHandle* handle, uint32_t flags, uint32_t id, void* data, size_t size)
{
    EngineBinding* binding = ownerOf(handle);
    if (!binding)
        return;
    // The binding uid fills the upper half, so equal ids of two bindings do not collide: uid
    // 0x80000001 with id 5 gives 0x8000000100000005.
    const std::uint64_t key = (std::uint64_t(std::uint32_t(binding->bindingUid())) << 32) | id;
    GlobalCallbacks* callbacks = GlobalCallbacks::getInstance();
    // Bit 0 wins over bit 1, while bit 2 is tested on its own and last: flags 0x6 fetch the entry
    // first and then remove it.
    if (flags & 0x1)
        callbacks->cacheEvict(key, data, size);
    else if (flags & 0x2)
        callbacks->cacheFetch(key, data, size);
    if (flags & 0x4)
        callbacks->cacheRemove(key);
}

// The cast drops the signature, so each function must be registered under the number whose
// callback has exactly its parameters; the compiler no longer checks this.
template <class Function> TavrelCallback asCallback(Function function)
{
    return reinterpret_cast<TavrelCallback>(function);
}

} // namespace

// The linker renamed a uid of the state being pushed: its tables learn the new one.
void linkReport(TavrelLinkerHandle* linker, int32_t report, const void* data, size_t size)
{
    void* userData = nullptr;
    tavrelLinkerHandleGetUserData(linker, &userData);
    auto* binding = static_cast<EngineBinding*>(userData);
    // The context is set only while link walks its states, so a report that arrives during the
    // final link step is dropped. Three words, 12 bytes, are needed before anything is read.
    if (!binding || !binding->currentContext_ || !data || size < 3 * sizeof(std::uint32_t))
        return;
    std::uint32_t words[3];
    std::memcpy(words, data, sizeof words);
    if (report == TAVREL_LINK_INPUT_RENAMED || report == TAVREL_LINK_OUTPUT_RENAMED)
        assign(*binding->currentContext_, report == TAVREL_LINK_INPUT_RENAMED, words[1], words[2]);
}

// A module that cannot be bound leaves the linked engine in the table, and the linker is created
// either way.
EngineBinding::EngineBinding(const RendererOptions& options, QLibrary* module)
    : uid_((bindingCounter.fetch_add(1) + 1) | std::int32_t(0x80000000u))
    , hardware_(makeHardwareResources(options))
{
    if (module)
        switchEngineLibrary(module);
    else
        createLinker();
}

EngineBinding::~EngineBinding()
{
    releaseLinker();
    releaseEngineObjects();
}

// Bytes 4 to 35 hold one flag per core, 0 for a core in use and 1 for one left out. With coreCount
// 2, bytes 4 and 5 are 0 and the other thirty are 1; a count of 0 is treated as 1, and 32 or more
// clears them all.
EngineBinding::HardwareResources EngineBinding::makeHardwareResources(const RendererOptions& options)
{
    HardwareResources record {};
    const std::uint64_t enabled = std::max<std::uint64_t>(options.coreCount, 1);
    for (std::uint64_t k = 0; k < 32; ++k)
        record[std::size_t(4 + k)] = k >= enabled ? 1 : 0;
    // Setting this bit keeps the budget from ever being below 0x4000, even for 0; the default
    // 0x10000000 becomes 0x10004000.
    const std::uint64_t budget = options.memoryBudget | 0x4000;
    std::memcpy(&record[72], &budget, 8);
    std::memcpy(&record[80], &budget, 8);
    return record;
}

void EngineBinding::createLinker()
{
    std::uint32_t firstWord;
    // The linker is set up with the first word of the bound engine's version record, so it has to
    // be created anew after each bind.
    std::memcpy(&firstWord, api_.versionRecord().data(), 4);
    tavrelLinkerContextInit(&linkerContext_, 0x10002, firstWord);
    tavrelLinkerContextSetOption(linkerContext_, 3, 0);
    tavrelLinkerContextSetCallback(linkerContext_, TAVREL_LINKER_CALLBACK_LINK, asCallback(&linkReport));
    tavrelLinkerHandleInit(&linkerHandle_, linkerContext_);
    // linkReport receives only the linker handle and finds its binding through this pointer, so it
    // must be set before any state is pushed.
    tavrelLinkerHandleSetUserData(linkerHandle_, this);
}

// The handle goes before the context it was made from. Clearing both pointers lets this run again,
// or run before any linker exists.
void EngineBinding::releaseLinker()
{
    if (linkerHandle_)
        tavrelLinkerHandleRelease(linkerHandle_);
    if (linkerContext_)
        tavrelLinkerContextRelease(linkerContext_);
    linkerHandle_ = nullptr;
    linkerContext_ = nullptr;
}

void EngineBinding::createContext(RenderCallbacks* callbacks)
{
    // Without callbacks the context gets these 16 zero bytes as its data.
    std::uint8_t contextData[16] = {};
    if (callbacks)
        callbacks->prepareEngineContext(api_.engineWord(), contextData);
    api_.entryAs<decltype(&tavrelContextInitImpl)>(EngineApi::ContextInitImpl)(
        &engineContext_, contextData, TAVREL_REQUEST_VERSION, api_.engineWord());
    const auto setCallback = api_.entryAs<decltype(&tavrelContextSetCallback)>(EngineApi::ContextSetCallback);
    setCallback(engineContext_, 2, asCallback(&EngineBinding::onOutputComputed));
    setCallback(engineContext_, 4, asCallback(&EngineBinding::onProcessed));
    setCallback(engineContext_, 9, asCallback(&lockImage));
    setCallback(engineContext_, 10, asCallback(&unlockImage));
    setCallback(engineContext_, 5, asCallback(&engineAllocate));
    setCallback(engineContext_, 6, asCallback(&engineFree));
    // The host is asked once per context: a later change of its answer takes effect only when a
    // new context is created.
    if (GlobalCallbacks::getInstance()->cacheEvictionEnabled())
        setCallback(engineContext_, 11, asCallback(&engineCache));
}

bool EngineBinding::link(RenderCallbacks* callbacks, const std::vector<LinkableState*>& states)
{
    tavrelLinkerHandleSelectOutputs(linkerHandle_, 2, 0);
    for (LinkableState* state : states) {
        LinkTables& tables = state->linkTables();
        LinkContext context(linkerHandle_, tables, state->stateUid());
        // Set before the push, so that renames reported while this state is pushed reach its own
        // tables.
        currentContext_ = &context;
        tables.resetLinks();
        // The link goes on whatever the push answers.
        if (const LinkData* data = state->linkData())
            data->push(context);
        for (LinkTables::OutputRecord& output : tables.outputs) {
            output.changed = false;
            const OutputFormat& f = output.format;
            bool remapped = false;
            // A component is untouched when it names no source, keeps its own position and has the
            // range 0 to 1. A shuffleIndex of 2 on component 0 is enough to make the output
            // remapped.
            for (int i = 0; i < 4; ++i) {
                const auto& c = f.components[i];
                remapped = remapped || c.sourceOutputUid != 0xFFFFFFFF || c.shuffleIndex != i || c.rangeLow != 0.f
                    || c.rangeHigh != 1.f;
            }
            remapped = remapped && output.overridden;
            const bool plainParams = f.linkerParams[0] == 0 && f.linkerParams[1] == -1 && f.linkerParams[2] == -1;
            // A format or mipmap value of -1 in an override means that the output's default stays.
            const std::int32_t format
                = output.overridden && f.format != -1 ? f.format : std::int32_t(output.defaultFormat);
            const std::int32_t mipmaps
                = output.overridden && f.mipmaps != -1 ? f.mipmaps : std::int32_t(output.defaultMipmaps);
            // The linker knows the output by the uid the link gave it.
            const std::uint32_t uid = output.translatedUid;
            // Outputs without remapping or special linker parameters are just selected by uid; the
            // others need a full record and a created output.
            if (!output.overridden || (plainParams && !remapped)) {
                if (tavrelLinkerHandleSelectOutputs(linkerHandle_, 1, uid) != 0)
                    continue;
                // A description override alone sends the default format and mipmaps, since the two
                // values above fall back to them when the output is not overridden.
                if (output.overridden || output.descriptionOverridden)
                    tavrelLinkerHandleSetOutputFormat(linkerHandle_, uid, format, mipmaps);
                continue;
            }
            TavrelOutputFormatRecord record {};
            record.format = format;
            record.mipmaps = mipmaps;
            std::copy(std::begin(f.linkerParams), std::end(f.linkerParams), record.linkerParams);
            record.remapped = remapped ? 1 : 0;
            record.uid = uid;
            for (int i = 0; i < 4; ++i) {
                const auto& c = f.components[i];
                // 0xFFFFFFFF stands for the output itself and 0 stays 0; other uids belong to the
                // state and must be translated to the linker's.
                std::uint32_t source = 0;
                if (c.sourceOutputUid == 0xFFFFFFFF)
                    source = uid;
                else if (c.sourceOutputUid != 0)
                    lookup(context, LinkOutput, c.sourceOutputUid, source);
                record.components[i].sourceUid = source;
                record.components[i].shuffleIndex = c.shuffleIndex;
                record.components[i].rangeLow = c.rangeLow;
                record.components[i].rangeHigh = c.rangeHigh;
            }
            std::uint32_t created = uid;
            tavrelLinkerHandleCreateOutputEx(linkerHandle_, &created, &record);
        }
    }
    currentContext_ = nullptr;

    // Alternate buffers: the old handle's binary stays alive until the new handle has its cache.
    std::vector<char>& target = linkedBinaries_[0].empty() ? linkedBinaries_[0] : linkedBinaries_[1];
    std::vector<char>& other = &target == &linkedBinaries_[0] ? linkedBinaries_[1] : linkedBinaries_[0];
    const void* data = nullptr;
    std::size_t size = 0;
    tavrelLinkerHandleLink(linkerHandle_, &data, &size);
    // A buffer more than twice too large is replaced by one of the right size: with capacity 1000,
    // 400 bytes get a new block, while 500 reuse the old one.
    if (size < target.capacity() / 2)
        std::vector<char>(static_cast<const char*>(data), static_cast<const char*>(data) + size).swap(target);
    else
        target.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    const std::uintptr_t previous = cacheMapping_;
    tavrelLinkerHandleGetCacheMapping(linkerHandle_, &cacheMapping_, 0, previous);

    if (!engineContext_)
        createContext(callbacks);
    TavrelHandle* handle = nullptr;
    api_.entryAs<decltype(&tavrelHandleInit)>(EngineApi::HandleInit)(
        &handle, engineContext_, target.data(), target.size(), hardware_.data());
    if (handle) {
        // Registered before the cache transfer below, so a cache callback for the new handle
        // already finds this binding.
        api_.entryAs<decltype(&tavrelHandleSetUserData)>(EngineApi::HandleSetUserData)(handle, this);
        std::lock_guard<std::mutex> guard(handlesLock);
        handleOwners[handle] = this;
    }
    {
        // Held across transfer, release and replacement, so stop and setRenderOptions on other
        // threads never use a handle that is being released.
        std::lock_guard<std::mutex> guard(handleLock_);
        if (engineHandle_) {
            api_.entryAs<decltype(&tavrelHandleTransferCache)>(EngineApi::HandleTransferCache)(
                handle, engineHandle_, cacheMapping_);
            // handlesLock is taken only after the release: a cache callback made during it still
            // finds the owner and does not block on a lock this thread holds.
            api_.entryAs<decltype(&tavrelHandleRelease)>(EngineApi::HandleRelease)(engineHandle_);
            std::lock_guard<std::mutex> owners(handlesLock);
            handleOwners.erase(engineHandle_);
            // The old handle is gone, so its binary can go too. Emptying buffer 0 after the second
            // link is also what sends the third link back to it.
            other.clear();
            other.shrink_to_fit();
        }
        engineHandle_ = handle;
    }

    // Where each state's inputs and outputs live now: merge by uid, the first entry of a uid wins.
    std::uint32_t outputCount = 0, inputCount = 0;
    // Without a handle both counts stay 0, so no engine index is assigned below.
    if (handle)
        api_.entryAs<decltype(&tavrelHandleGetDesc)>(EngineApi::HandleGetDesc)(handle, &outputCount, &inputCount);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> engineInputs, engineOutputs;
    for (std::uint32_t i = 0; i < inputCount; ++i) {
        std::uint32_t uid = 0;
        api_.entryAs<decltype(&tavrelHandleGetInputDesc)>(EngineApi::HandleGetInputDesc)(handle, i, &uid);
        engineInputs.emplace_back(uid, i);
    }
    for (std::uint32_t i = 0; i < outputCount; ++i) {
        std::uint32_t uid = 0;
        api_.entryAs<decltype(&tavrelHandleGetOutputDesc)>(EngineApi::HandleGetOutputDesc)(handle, i, &uid);
        engineOutputs.emplace_back(uid, i);
    }
    std::sort(engineInputs.begin(), engineInputs.end());
    std::sort(engineOutputs.begin(), engineOutputs.end());
    // By the uids the link gave them; the first record of a uid wins.
    std::vector<std::pair<std::uint32_t, std::int32_t*>> stateInputs, stateOutputs;
    // The collected pointers lead into the tables' own records, which must not move until both
    // merges are done.
    for (LinkableState* state : states) {
        for (auto& input : state->linkTables().inputs)
            stateInputs.emplace_back(input.translatedUid, &input.engineIndex);
        for (auto& output : state->linkTables().outputs)
            stateOutputs.emplace_back(output.translatedUid, &output.engineIndex);
        state->linkTables().markLinked();
    }
    const auto merge = [](std::vector<std::pair<std::uint32_t, std::int32_t*>>& entries,
                           const std::vector<std::pair<std::uint32_t, std::uint32_t>>& engine) {
        // The sort has to be stable: it keeps records of equal uid in state order, which decides
        // which one is first.
        std::stable_sort(
            entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::uint32_t lastUid = 0;
        bool haveLast = false;
        for (auto& [uid, index] : entries) {
            if (haveLast && uid == lastUid)
                continue;
            haveLast = true;
            lastUid = uid;
            // Pairing the uid with 0 finds its lowest engine index. With state uids 7, 7, 9 and
            // engine pairs (7, 3), (8, 0), the first 7 gets index 3; the second 7 and the 9 keep
            // the index they had.
            auto it = std::lower_bound(engine.begin(), engine.end(), std::make_pair(uid, std::uint32_t(0)));
            if (it != engine.end() && it->first == uid)
                *index = std::int32_t(it->second);
        }
    };
    merge(stateInputs, engineInputs);
    merge(stateOutputs, engineOutputs);
    return true;
}

bool EngineBinding::setRenderOptions(const RendererOptions& options)
{
    std::lock_guard<std::mutex> guard(handleLock_);
    // Stored even when there is no handle, because the next link opens its handle with this
    // record.
    hardware_ = makeHardwareResources(options);
    if (!engineHandle_)
        return true;
    api_.entryAs<decltype(&tavrelHandleSwitchHard)>(EngineApi::HandleSwitchHard)(
        engineHandle_, 1, hardware_.data(), 0, 0);
    std::uint32_t state = 0;
    api_.entryAs<decltype(&tavrelHandleGetState)>(EngineApi::HandleGetState)(engineHandle_, 0, &state);
    return (state & 0x8) == 0;
}

void EngineBinding::stop()
{
    std::lock_guard<std::mutex> guard(handleLock_);
    if (engineHandle_)
        api_.entryAs<decltype(&tavrelHandleStop)>(EngineApi::HandleStop)(engineHandle_, 1);
}

// Takes no lock, so it must not overlap link or releaseEngineObjects, which replace or release the
// handle.
void EngineBinding::flush()
{
    if (engineHandle_)
        api_.entryAs<decltype(&tavrelHandleFlush)>(EngineApi::HandleFlush)(engineHandle_);
}

void EngineBinding::restoreRenderStates()
{
    if (engineContext_)
        api_.entryAs<decltype(&tavrelContextRestoreStates)>(EngineApi::ContextRestoreStates)(engineContext_);
}

void EngineBinding::queueTextureRelease(const TavrelTextureDescriptor& texture)
{
    std::lock_guard<std::mutex> guard(textureQueueLock_);
    textureReleaseQueue_.push_back(texture);
    // Raised under the lock after the push, so a release pass that clears the flag has also
    // emptied the queue.
    texturesPending_ = true;
}

std::size_t EngineBinding::pendingTextureCount() const
{
    std::lock_guard<std::mutex> guard(textureQueueLock_);
    return textureReleaseQueue_.size();
}

void EngineBinding::releasePendingTextures()
{
    // Textures go back only through a context; queued without one, they wait for it.
    if (!engineContext_ || !texturesPending_)
        return;
    // The flag was read without the lock to make the idle case cheap; a texture queued just after
    // that read waits for the next call. The lock is held through the releases, so they must not
    // queue a texture on this binding.
    std::lock_guard<std::mutex> guard(textureQueueLock_);
    const auto release = api_.entryAs<decltype(&tavrelContextTextureRelease)>(EngineApi::ContextTextureRelease);
    for (const TavrelTextureDescriptor& texture : textureReleaseQueue_)
        release(engineContext_, &texture);
    textureReleaseQueue_.clear();
    texturesPending_ = false;
}

void EngineBinding::releaseEngineObjects()
{
    {
        std::lock_guard<std::mutex> guard(handleLock_);
        if (engineHandle_) {
            api_.entryAs<decltype(&tavrelHandleRelease)>(EngineApi::HandleRelease)(engineHandle_);
            std::lock_guard<std::mutex> owners(handlesLock);
            handleOwners.erase(engineHandle_);
            engineHandle_ = nullptr;
        }
    }
    // Has to come between the two releases: the textures need the context, which is about to go.
    releasePendingTextures();
    if (engineContext_)
        api_.entryAs<decltype(&tavrelContextRelease)>(EngineApi::ContextRelease)(engineContext_);
    engineContext_ = nullptr;
}

// Call this only after releaseEngineObjects: a live handle still uses one of the binaries cleared
// here, and its release would go through the new table.
bool EngineBinding::switchEngineLibrary(QLibrary* module)
{
    releaseLinker();
    linkedBinaries_[0].clear();
    linkedBinaries_[1].clear();
    cacheMapping_ = 0;
    const bool bound = api_.bind(module);
    // Runs even when the bind failed, since the old linker is already gone and the kept table
    // needs one as well.
    createLinker();
    return bound;
}

RenderResultBase* EngineBinding::takeComputedOutput(TavrelHandle* handle, std::uint32_t engineIndex, std::int32_t type)
{
    const auto getOutputs = api_.entryAs<decltype(&tavrelHandleGetOutputs)>(EngineApi::HandleGetOutputs);
    if (type == Image) {
        TavrelTextureDescriptor descriptor {};
        // Filled in before the call, as the descriptor passes the engine's word along with the
        // request.
        descriptor.engineWord = api_.engineWord();
        getOutputs(handle, 0, engineIndex, 1, &descriptor);
        TavrelContext* context = nullptr;
        api_.entryAs<decltype(&tavrelHandleGetParentContext)>(EngineApi::HandleGetParentContext)(handle, &context);
        return frameworkNew<RenderResultImage>(descriptor, context, this);
    }
    if (componentCount(type) == 0)
        return nullptr;
    // Sixteen bytes hold up to four 32-bit components; unused ones stay zero.
    alignas(16) std::uint8_t value[16] = {};
    getOutputs(handle, 16, engineIndex, 1, value);
    return RenderResultNumericalBase::create(type, value);
}

void EngineBinding::onOutputComputed(TavrelHandle* handle, std::uint32_t outputIndex, void* userData)
{
    auto* batch = static_cast<RenderBatch*>(userData);
    if (!batch)
        return;
    EngineBinding* binding = batch->engineBinding();
    const std::int32_t type = batch->outputType(outputIndex);
    // An output the batch did not ask for has type -1 and yields null, but the batch is still told
    // about it.
    RenderResultBase* result = binding && type >= 0 ? binding->takeComputedOutput(handle, outputIndex, type) : nullptr;
    batch->outputComputed(outputIndex, result);
}

void EngineBinding::onProcessed(TavrelHandle*, void* userData)
{
    if (auto* batch = static_cast<RenderBatch*>(userData))
        batch->processed();
}

} // namespace Details
} // namespace TavrelAir
