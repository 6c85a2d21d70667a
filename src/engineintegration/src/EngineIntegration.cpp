/*
 * Keeps the engine in step with the document and publishes what it renders by stack and channel. A
 * cycle starts in processChanges, which pushes recorded changes, registers outputs that are absent
 * or out of date and starts a frame; the engine's `finished` signal leads to publishFrameResults,
 * which stores the results and calls processChanges again for changes made meanwhile. When
 * finished outputs are tracked, the engine thread also queues single outputs under finishedLock,
 * the main thread publishes them early, and the engine is held while memory is over budget.
 * On-demand renders share the engine but end in a callback instead of publication.
 */
#include "engineintegration/src/EngineIntegration.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataChangeListener.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "engineintegration/src/EngineIntegrationLog.h"
#include "engineintegration/src/IEngineFrontEnd.h"
#include "engineintegration/src/OutputKind.h"
#include "engineintegration/src/RealTimeEditionTracker.h"
#include "oglutils/src/OpenGlManager.h"
#include "paintdata/src/DataDocument.h"
#include "paintedition/src/AnimationStrokeEditionDelegate.h"
#include "paintedition/src/IEditionDelegate.h"
#include "utils/src/SystemInfo.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace Qvx {

using PaintEngine::kMiB;

namespace {

// Results own GL textures and fences: whatever may drop the last reference to one runs here. Without an
// OpenGL manager the process has no GL objects to release, so the work runs as it is.
void inMainGlContext(const std::function<void()>& work)
{
    if (!OpenGlManager::manager()) {
        work();
        return;
    }
    // Tells whether the context call reached the lambda. If it did not, the work runs below
    // without a context, so the references are dropped once in either case.
    bool ran = false;
    OpenGlManager::runInContext([&] {
        work();
        ran = true;
    });
    if (!ran) {
        logWarning(kEngineIntegrationChannel, "No GL context on this thread: engine results released without one");
        work();
    }
}

// Flattens a published result into the plain state that chooseOutputKind decides on. A null
// pointer gives the default state, so a channel that was never published and one whose result was
// forgotten are treated alike.
PublishedOutputState stateOf(const RenderResultPtr& published)
{
    PublishedOutputState s;
    if (!published)
        return s;
    s.present = true;
    s.dirty = published->result() && published->result()->isDirty();
    s.tiledContent = published->partialUpdate();
    s.wholeTexture = published->wasComplete();
    return s;
}

// The budgets of an engine left idle, and of a frame rendered synchronously.
const std::array<uint64_t, 6> kReducedBudgets { 512 * kMiB, 64 * kMiB, 256 * kMiB, 32 * kMiB, 32 * kMiB, 0 };

// Reads the document, which can raise a DataException, so callers run it inside QVX_RUN_LOGGED or
// a try block.
StackKey keyOfStack(const Object& stack)
{
    const MaterialStackPresenter presenter(stack);
    return { presenter.materialUid(), presenter.label() };
}

} // namespace

// One output of the edited object, the mask or the selection, in two stages: registerSlot fills
// `registered`, and publishSlot moves it to `published` when the frame ends. Until then readers
// keep getting the previous published result.
struct EditedObjectOutput
{
    RenderResultPtr registered;
    RenderResultPtr published;
    quint64 registeredMaterialUid = 0;
    quint64 publishedMaterialUid = 0;
    // Object of the latest registration. It is kept after publication so that registerSlot can
    // tell whether `published` still shows the object now being edited.
    quint64 objectUid = 0;
};

// State and logic behind EngineIntegration, which reaches into its members directly. It is a
// QObject so that it can own timers and receive engine signals and queued calls on the thread it
// lives in.
class EngineIntegration::Impl_ : public QObject
{
public:
    Impl_(EngineIntegration* owner, int mode, QThread* engineThread, const SceneResources& resources,
        DataContext* context, const char* engineName, unsigned flags, EngineIntegrationServices services);
    ~Impl_() override;

    // Gives an invalid Object when there is no context; channelPass checks for that before walking
    // the document.
    Object root() const { return context ? context->root() : Object(); }

    void pushChanges();
    void processChanges();
    void editedObjectPass(bool editing, bool& renderNeeded);
    void registerSlot(EditedObjectOutput& slot, const Object& object, quint64 materialUid,
        const std::pair<int32_t, int32_t>& size, bool editing, bool& renderNeeded);
    void channelPass(bool editing, bool& renderNeeded);
    void publish(RenderResultPtr& published, const RenderResultPtr& fresh);
    void publishSlot(EditedObjectOutput& slot);
    void publishFrameResults();
    void startFrame(RenderOptions options);
    void onEngineFinished_();
    void onOutputFinished_(IEngineResult& result);
    void consumeFinishedOutputs();
    void onNewChangesAvailable_();
    void onStopAnimationTimeout_();
    void refreshAnimationDelegate();
    void updateAnimationTimer();
    void killAnimationTimer();
    void markEditing();
    bool isOverBudgetLocked() const;
    void setOnFrameDone(std::function<void()> done);
    bool raiseResolution(Object material, int32_t log2Width, int32_t log2Height, bool exact);
    void restoreResolutions();
    void waitForEngine();
    // Runs `work` on the engine with its signals blocked, once a frame of ours still running has ended: that
    // frame's end would be swallowed by the blocked signals and leave the integration busy for good; it
    // arrives queued as usual.
    template <typename Work> void withEngineSignalsBlocked(Work work)
    {
        if (!engine)
            return;
        if (engineBusy)
            waitForEngine();
        // The earlier state is put back, not simply unblocked, so a call made while signals are
        // already blocked leaves them blocked.
        const bool wasBlocked = engine->blockSignals(true);
        work(*engine);
        engine->blockSignals(wasBlocked);
    }

    void timerEvent(QTimerEvent* event) override;

    EngineIntegrationServices services;
    std::unique_ptr<IEngineFrontEnd> engine;
    // Stacks that chooseOutputKind is told to treat as background. The edited stack is taken out
    // when it is set, and updateStack and onTextureRestored do not add it.
    std::set<StackKey> backgroundStacks;
    StackKey editedStack;
    // Outputs asked of the engine and not yet published. Entries leave one by one in
    // consumeFinishedOutputs or together when an ordinary frame ends.
    RenderResults registeredOutputs;
    // Stacks removed while a frame computes their outputs: dropped when it ends instead of published.
    std::set<StackKey> droppedStacks;
    std::map<uint64_t, OutputKey> outputIndex; // written on the main thread under finishedLock
    // Latest result for each stack and channel. An entry stays until a new result replaces it, its
    // stack is forgotten or removed, or its channel leaves the document.
    RenderResults publishedResults;
    // Grows with each published result until resetDirtyRegion is called, so it can span several
    // frames.
    DirtyRegion dirtyRegion;
    // Guards what both threads touch: outputIndex, finishedResultIds, consumedBytes and
    // budgetProbe. It is not recursive, so code that holds it must not call anything that takes it
    // again.
    mutable std::mutex finishedLock;
    std::vector<uint64_t> finishedResultIds;
    BudgetProbe budgetProbe;
    uint64_t ramLimit = 0;
    // Texture bytes of outputs that have finished but that the main thread has not consumed yet;
    // they count against the budget on top of what the probe reports.
    uint64_t consumedBytes = 0;
    uint64_t outsideConsumption = 0;
    uint64_t resultsEstimateCap = 0;
    uint64_t machineRam = 0;
    int mode = 0;
    // True from startFrame until publishFrameResults. While it is set, pushChanges and
    // processChanges do nothing and document changes wait in the listener.
    bool engineBusy = false;
    // Number of holdFrames calls not yet matched by releaseFrames; processChanges does nothing
    // while it is above zero.
    int framesHeld = 0;
    std::unique_ptr<DataChangeListener> changeListener;
    bool autoProcessChanges = false;
    bool tiledOutputs = false;
    bool trackFinishedOutputs = false;
    DataContext* context = nullptr;
    QPointer<QObject> editionContext;
    int animationTimerId = 0;
    int refreshTimerId = 0;
    QElapsedTimer animationClock;
    Object editionTarget;
    // Makes processChanges run its output passes even during an edition. It starts true so that
    // the first call looks at the whole document.
    bool outputsNeedRefresh = true;
    std::shared_ptr<IEditionDelegate> editionDelegate;
    // Set while this class or the edition delegate changes the document itself, so that
    // onNewChangesAvailable_ ignores the resulting signal instead of replacing the delegate in the
    // middle of its own call.
    bool inDelegateCall = false;
    EditedObjectOutput maskOutput, selectionOutput;
    EngineIntegration* owner = nullptr;
    std::function<void()> onFrameDone;
    // Mirrors whether onFrameDone is set, for the engine thread.
    std::atomic<bool> onDemandFrame { false };
    mutable std::atomic<bool> missingProbeWarned { false };
    // Set while the main thread blocks on the engine: a hold then could only be lifted by the waiter itself.
    std::atomic<int> blockingWaits { 0 };
    // Resolution each raised material had before its first raise, kept until restoreResolutions
    // writes it back.
    QMap<Object, PaintData::Int2> materialResolutionOverrides;
    ResultsCallback resultsCallback;
    // Requests wait in pendingRequests until no edition is running. registeredRequests and
    // registeredRequestResults are filled in pairs, so the same index in both names one request
    // and its result.
    std::vector<RenderDesc> pendingRequests, registeredRequests;
    std::vector<RenderResultPtr> registeredRequestResults;
    std::unique_ptr<RealTimeEditionTracker> tracker;
    QTimer stopAnimationTimer;
};

EngineIntegration::Impl_::Impl_(EngineIntegration* owner_, int mode_, QThread* engineThread,
    const SceneResources& resources, DataContext* context_, const char* engineName, unsigned flags,
    EngineIntegrationServices services_)
    : services(std::move(services_))
    , mode(mode_)
    , context(context_)
    , owner(owner_)
{
    // A nonzero value in the services replaces the measured one, here and for machineRam, so the
    // limits can be set without regard to the real machine.
    const uint64_t systemMemory
        = services.systemMemoryBytes ? services.systemMemoryBytes : SystemInfo::totalPhysicalMemory();
    machineRam = services.machineRamBytes ? services.machineRamBytes : SystemInfo::totalPhysicalMemory();
    ramLimit = ramLimitFor(systemMemory);
    autoProcessChanges = flags & AutoProcessChanges;
    tiledOutputs = flags & TiledOutputs;
    trackFinishedOutputs = flags & TrackFinishedOutputs;
    if (context)
        changeListener = std::make_unique<DataChangeListener>(context);
    tracker = std::make_unique<RealTimeEditionTracker>(root());

    // In mode 0 these budgets, with 1 GiB set aside, are just the start: startFrame works them out
    // again for each frame that brings no budgets of its own.
    const PaintEngine::EngineBudgets budgets
        = mode != 0 ? previewIntegrationBudgets() : PaintEngine::mainBudgets(PaintEngine::kGiB);
    for (const QString& line : budgetReportLines(budgets))
        logDebugInfo(kEngineIntegrationChannel).noquote() << line;
    if (services.createEngine)
        engine = services.createEngine(budgets, engineThread, engineName);
    if (engine) {
        if (context && context->userData())
            engine->setProjectNode(QVariant::fromValue(context->userData()));
        engine->setDocument(root());
        engine->setSceneResources(resources);
        // `finished` is emitted on the engine thread and this object lives on another, so the
        // default connection queues the call and publication runs on the main thread.
        connect(engine.get(), &IEngineFrontEnd::finished, this, [this] { onEngineFinished_(); });
    } else {
        logError(kEngineIntegrationChannel, QString("No engine for \"%1\"").arg(engineName));
    }
    // Counts one second from the moment a frame ends with a settled delegate; if nothing stops it
    // before then, the animation timer is killed.
    stopAnimationTimer.setSingleShot(true);
    stopAnimationTimer.setInterval(1000);
    connect(&stopAnimationTimer, &QTimer::timeout, this, [this] { onStopAnimationTimeout_(); });
    // Calls processChanges about once a second, which picks up work that no change signal
    // announces, such as requests added by requestOutputs.
    if (flags & RefreshTimer)
        refreshTimerId = startTimer(1000, Qt::CoarseTimer);
    // The outside consumption enters the per-frame budgets in startFrame, which uses it in mode 0
    // alone; in other modes it stays 0.
    if (mode == 0) {
        std::vector<QSize> screens;
        for (QScreen* screen : QGuiApplication::screens())
            screens.push_back(screen->availableGeometry().size());
        const QString renderer
            = services.glRenderer.isEmpty() ? SystemInfo::openGlInfo().glRenderer : services.glRenderer;
        QStringList lines;
        outsideConsumption = estimateOutsideConsumption(renderer, screens, services.meshes, &lines);
        for (const QString& line : lines)
            logDebugInfo(kEngineIntegrationChannel).noquote() << line;
    }
    // Without this flag nothing here reacts to a document change by itself: the owner has to call
    // processChanges, or the refresh timer does.
    if (autoProcessChanges && changeListener)
        connect(
            changeListener.get(), &DataChangeListener::newChangesAvailable, this, [this] { onNewChangesAvailable_(); });
    // The direct connection runs the handler on the engine thread inside the delivery, so a hold
    // is in place before the engine goes on to its next output. A queued call would come after
    // more textures had been made.
    if (trackFinishedOutputs && engine)
        connect(
            engine.get(), &IEngineFrontEnd::outputFinished, this,
            [this](IEngineResult& result) { onOutputFinished_(result); }, Qt::DirectConnection);
}

// Stops the timers, drops the results inside a GL context, then cancels and waits for the engine
// before deleting it, so no frame is running when the engine goes.
EngineIntegration::Impl_::~Impl_()
{
    if (refreshTimerId)
        killTimer(refreshTimerId);
    killAnimationTimer();
    inMainGlContext([this] {
        registeredOutputs.clear();
        {
            std::lock_guard<std::mutex> lock(finishedLock);
            // With the index empty, outputs that still finish during the shutdown are not found by
            // onOutputFinished_ and are ignored.
            outputIndex.clear();
        }
        publishedResults.clear();
        maskOutput = EditedObjectOutput();
        selectionOutput = EditedObjectOutput();
        registeredRequestResults.clear();
    });
    editionDelegate.reset();
    if (engine) {
        engine->cancelRender();
        waitForEngine();
        engine.reset();
    }
}

// Hands the recorded changes to the engine as one update. While a frame runs it leaves them in the
// listener, where later changes join them.
void EngineIntegration::Impl_::pushChanges()
{
    if (engineBusy || !changeListener || !changeListener->hasPendingChanges() || !engine)
        return;
    // The passes must run after an update even during an edition, or the stroke being drawn would
    // not be rendered.
    outputsNeedRefresh = true;
    engine->update(root(), changeListener->changes());
    // Cleared after the update has read them; clearing first would lose the batch.
    changeListener->clearChanges();
    emit owner->newChangesAvailable();
}

// Central step of the cycle, called after changes, on timers and at the end of each ordinary
// frame. It can be called at any time: with a frame running, frames held or no engine it returns
// and leaves the work for a later call.
void EngineIntegration::Impl_::processChanges()
{
    // Changes made while a frame runs (the moves of a stroke among them) stay recorded by the listener and all
    // go into the update that follows the frame: one append of their stamps, never one frame per change.
    if (engineBusy || framesHeld > 0 || !engine)
        return;
    pushChanges();
    bool renderNeeded = false;
    const bool editing = tracker->editing;
    if (!pendingRequests.empty() && !editing) {
        // Results of earlier requests that were never handed to a callback are released here, in a
        // GL context, before the new ones take their place.
        inMainGlContext([this] {
            registeredRequests.clear();
            registeredRequestResults.clear();
        });
        renderNeeded = true;
        for (const RenderDesc& desc : pendingRequests) {
            // A request the engine refuses adds to neither list, which keeps them aligned. It is
            // not tried again, since the pending list is cleared after the loop.
            if (auto result = engine->registerOutput(desc.request(), desc.renderOptions)) {
                registeredRequestResults.push_back(RenderResultPtr::create(std::move(result)));
                registeredRequests.push_back(desc);
            }
        }
        pendingRequests.clear();
    }
    // During an edition the passes run only when something asked for a refresh; outside one they
    // run on each call, which lets outputs held back by the edition catch up.
    if (outputsNeedRefresh || !editing) {
        outputsNeedRefresh = false;
        try {
            editedObjectPass(editing, renderNeeded);
            channelPass(editing, renderNeeded);
        } catch (const DataException& e) {
            // An exception ends the passes, but outputs registered before it still get their
            // frame, because renderNeeded is written by reference as they are registered.
            QVX_LOG_DATA_EXCEPTION(kEngineIntegrationChannel, e);
        }
    }
    if (renderNeeded) {
        if (editionDelegate)
            editionDelegate->frameProcessed();
        startFrame(RenderOptions());
    }
}

// Registers the mask or selection output of the edited object. It does nothing unless the edition
// target is a valid action target inside a valid material.
void EngineIntegration::Impl_::editedObjectPass(bool editing, bool& renderNeeded)
{
    const EditionTargetPresenter target(editionTarget);
    if (!editionTarget.isValid() || !target.isValid() || target.targetKind() != EditionTargetPresenter::ActionTarget)
        return;
    const MaterialPresenter material(target.enclosingMaterial());
    if (!material.isValid())
        return;
    const quint64 materialUid = material.sceneMaterialUid();
    const auto size = material.resolutionLog2();
    // A bit field: bit 2 asks for the mask and bit 4 for the selection. A value of 6 registers
    // both, a value of 1 neither.
    const int location = target.location();
    if (location & 2)
        registerSlot(maskOutput, target.ownerStack(), materialUid, size, editing, renderNeeded);
    if (location & 4)
        registerSlot(selectionOutput, target.enclosingSelectionNode(), materialUid, size, editing, renderNeeded);
}

void EngineIntegration::Impl_::registerSlot(EditedObjectOutput& slot, const Object& object, quint64 materialUid,
    const std::pair<int32_t, int32_t>& size, bool editing, bool& renderNeeded)
{
    if (!object.isValid())
        return;
    const quint64 uid = object.uid();
    // The published result counts only if it shows the same object in the same material. If object
    // 5 was published and object 7 is now edited, the slot is treated as never published, so
    // object 7 does not pass for up to date.
    const bool counted = slot.objectUid == uid && slot.publishedMaterialUid == materialUid;
    const std::optional<int> kind
        = chooseOutputKind(stateOf(counted ? slot.published : RenderResultPtr()), editing, false, tiledOutputs);
    // No kind means that this output needs nothing new for now, so the slot keeps what it has.
    if (!kind)
        return;
    OutputRequest request;
    request.uid = uid;
    request.resolutionLog2[0] = size.first;
    request.resolutionLog2[1] = size.second;
    OutputOptions options;
    options.kind = *kind;
    if (auto result = engine->registerOutput(request, options)) {
        // The size is given as powers of two: exponents 11 and 10 make a texture of 2048 by 1024.
        RenderResultPtr fresh = RenderResultPtr::create(std::move(result), QSize(1 << size.first, 1 << size.second));
        // The assignment may drop the last reference to a result registered earlier and not
        // published, hence the GL context.
        inMainGlContext([&] { slot.registered = fresh; });
        slot.registeredMaterialUid = materialUid;
        slot.objectUid = uid;
        renderNeeded = true;
    }
}

// Goes through the channels of every used stack in every used material and registers the outputs
// that chooseOutputKind asks for. What is already published for a channel, the edition state and
// the background flag decide its kind.
void EngineIntegration::Impl_::channelPass(bool editing, bool& renderNeeded)
{
    const Object document = root();
    if (!document.isValid())
        return;
    const std::size_t materials = document.arraySize("materials");
    for (std::size_t m = 0; m < materials; ++m) {
        const Object materialObject = document.getObjectAt("materials", int32_t(m));
        const MaterialPresenter material(materialObject);
        if (!material.isValid() || !material.isUsed())
            continue;
        const std::size_t stacks = materialObject.arraySize("stacks");
        for (std::size_t s = 0; s < stacks; ++s) {
            const Object stack = materialObject.getObjectAt("stacks", int32_t(s));
            const MaterialStackPresenter stackPresenter(stack);
            if (stack.arraySize("channels") == 0 || !stackPresenter.isUsed())
                continue;
            // Results are filed under material and label, while the request names the uid of the
            // inner "stack" object.
            const StackKey key { material.sceneMaterialUid(), stackPresenter.label() };
            const quint64 uid = stack.getObject("stack").uid();
            const auto size = material.resolutionLog2();
            const auto publishedStack = publishedResults.find(key);
            const bool background = backgroundStacks.count(key) != 0;
            // Collects the new outputs of this stack first, so that they enter registeredOutputs
            // as one entry or not at all.
            std::map<int32_t, RenderResultPtr> local;
            const std::size_t channels = stack.arraySize("channels");
            for (std::size_t c = 0; c < channels; ++c) {
                const int32_t type = stack.getObjectAt("channels", int32_t(c)).getIntValue("type");
                RenderResultPtr published;
                if (publishedStack != publishedResults.end()) {
                    const auto found = publishedStack->second.find(type);
                    if (found != publishedStack->second.end())
                        published = found->second;
                }
                const std::optional<int> kind = chooseOutputKind(stateOf(published), editing, background, tiledOutputs);
                if (!kind)
                    continue;
                OutputRequest request;
                request.uid = uid;
                request.resolutionLog2[0] = size.first;
                request.resolutionLog2[1] = size.second;
                request.channel = type;
                OutputOptions options;
                options.kind = *kind;
                if (auto result = engine->registerOutput(request, options)) {
                    local[type] = RenderResultPtr::create(std::move(result), QSize(1 << size.first, 1 << size.second));
                    // An output of kind 0 does not start a frame by itself; it stays registered
                    // until another output or a later pass brings one.
                    if (*kind != 0)
                        renderNeeded = true;
                }
            }
            if (local.empty())
                continue;
            if (trackFinishedOutputs) {
                // Written only while no frame of ours runs; the engine thread reads it under the same lock.
                std::lock_guard<std::mutex> lock(finishedLock);
                for (const auto& [type, wrapper] : local)
                    outputIndex.emplace(wrapper->result()->id(), OutputKey { key, type });
            }
            // Outputs already registered for this stack are kept and the new ones are released.
            // This can happen when an earlier pass registered nothing but kind 0 outputs, so that
            // no frame ran to publish them.
            if (registeredOutputs.count(key) == 0)
                registeredOutputs.emplace(key, std::move(local));
            else
                inMainGlContext([&] { local.clear(); });
        }
    }
}

// Replaces a published result with a fresh one and carries over the flags that outlive a single
// frame. Must run in a GL context, as the last assignment may release the old texture. `published`
// may be null on a first publication.
void EngineIntegration::Impl_::publish(RenderResultPtr& published, const RenderResultPtr& fresh)
{
    const int status = fresh->result() ? fresh->result()->status() : IEngineResult::NothingDelivered;
    // When nothing was delivered, the partial flag of the previous result is kept, since the frame
    // says nothing new about it.
    if (status == IEngineResult::NothingDelivered)
        fresh->setPartialUpdate(published ? published->partialUpdate() : false);
    else
        fresh->setPartialUpdate(status == IEngineResult::TiledDelivered);
    // Once true, this stays true through later publications: a whole texture followed by a tiled
    // delivery gives a result that is partial and still counts as complete.
    fresh->setWasComplete(status == IEngineResult::TextureDelivered || (published && published->wasComplete()));
    if (fresh->result())
        fresh->result()->collectDirty(dirtyRegion);
    // A channel left without a texture (an undo that empties the stack) reports no texels, yet everything the
    // old texture showed changes.
    if (status == IEngineResult::NoSurface)
        dirtyRegion.dirty = true;
    published = fresh;
}

// Moves the registered result to the published side along with its material uid. With nothing
// registered, the earlier published result stays.
void EngineIntegration::Impl_::publishSlot(EditedObjectOutput& slot)
{
    if (!slot.registered)
        return;
    publish(slot.published, slot.registered);
    slot.registered.reset();
    slot.publishedMaterialUid = slot.registeredMaterialUid;
    slot.registeredMaterialUid = 0;
}

// Ends a frame on the main thread, inside the GL context set up by onEngineFinished_. An on-demand
// frame runs its completion and returns early; an ordinary one publishes its outputs, clears the
// busy flag and starts the next round.
void EngineIntegration::Impl_::publishFrameResults()
{
    // Without a callback the results stay here, until one is installed and a frame ends or until
    // newer requests replace them.
    if (!registeredRequestResults.empty() && resultsCallback) {
        resultsCallback(registeredRequests, registeredRequestResults);
        registeredRequests.clear();
        registeredRequestResults.clear();
    }
    if (onFrameDone) {
        // Moved to a local before the call, so the member is free while the function runs. A
        // moved-from std::function has an unspecified value, so setting nullptr is what empties it
        // and resets onDemandFrame.
        std::function<void()> done = std::move(onFrameDone);
        setOnFrameDone(nullptr);
        done();
        const bool wasBusy = std::exchange(engineBusy, false);
        if (wasBusy)
            emit owner->engineStatusChanged();
        return;
    }
    for (auto& [key, channels] : registeredOutputs) {
        if (droppedStacks.count(key) != 0)
            continue;
        // The lookup creates an empty entry for a channel published for the first time, which
        // publish accepts as "no previous result".
        for (auto& [type, fresh] : channels)
            publish(publishedResults[key][type], fresh);
    }
    // Also releases the outputs of dropped stacks, which the loop above skipped.
    registeredOutputs.clear();
    droppedStacks.clear();
    {
        std::lock_guard<std::mutex> lock(finishedLock);
        outputIndex.clear();
    }
    publishSlot(maskOutput);
    publishSlot(selectionOutput);
    // Cleared before the processChanges call below, which would otherwise return at once and leave
    // the changes made during the frame waiting.
    const bool wasBusy = std::exchange(engineBusy, false);
    if (wasBusy)
        emit owner->engineStatusChanged();
    if (editionDelegate)
        editionDelegate->resultsArrived();
    // A slot of the signal above or the delegate may already have started another frame; the
    // countdown is then left to the end of that one.
    if (!engineBusy) {
        // An unsettled delegate cancels the countdown. A settled one starts it, but does not
        // restart a running one, so the second is measured from the first settled frame.
        if (!editionDelegate || !editionDelegate->isSettled(engine.get()))
            stopAnimationTimer.stop();
        else if (!stopAnimationTimer.isActive())
            stopAnimationTimer.start();
    }
    processChanges();
}

// Starts a frame and marks the integration busy. Callers that bring their own budgets set
// `engaged`, which skips the estimate.
void EngineIntegration::Impl_::startFrame(RenderOptions options)
{
    if (mode == 0 && !options.engaged) {
        uint64_t estimate = 0;
        QVX_RUN_LOGGED(kEngineIntegrationChannel, estimate = resultsEstimate(root()));
        const uint64_t svt = services.virtualTextureMemory ? services.virtualTextureMemory() : 0;
        // Memory to keep away from the engine. With an estimate of 3 GiB, a cap of 2 GiB, 1 GiB
        // used outside and no virtual texture memory, the reserve is 3 GiB. The cap starts at 0,
        // so the estimate has no effect until setResultsEstimateCap is called.
        const uint64_t reserve = std::min(estimate, resultsEstimateCap) + outsideConsumption + svt;
        options.budgets = PaintEngine::mainBudgets(reserve);
        options.engaged = true;
    }
    // onOutputFinished_ ignores the outputs of an on-demand frame, so no consumption would follow
    // to lift an earlier hold and the frame could not end.
    if (onFrameDone && trackFinishedOutputs)
        engine->releaseOutputs();
    // Set before the signal, so that a slot calling processChanges finds the integration busy and
    // does not start a second frame.
    engineBusy = true;
    emit owner->engineStatusChanged();
    engine->requestRender(options);
}

void EngineIntegration::Impl_::onEngineFinished_()
{
    // One context for the whole publication, because results can be released at many points in it.
    inMainGlContext([this] { publishFrameResults(); });
    emit owner->resultsUpdated();
}

// Records a finished output for the main thread and holds the engine if memory is over budget. The
// lock covers both, so the count and the hold cannot interleave with the release in
// consumeFinishedOutputs.
void EngineIntegration::Impl_::onOutputFinished_(IEngineResult& result)
{
    // Engine thread. An on-demand frame's outputs are collected by its completion, not here.
    if (onDemandFrame.load())
        return;
    const uint64_t id = result.id();
    std::unique_lock<std::mutex> lock(finishedLock);
    // Only outputs from channelPass are indexed. Masks, selections and requested outputs are not
    // found here and wait for the end of the frame.
    if (outputIndex.count(id) == 0)
        return;
    const uint64_t bytes = result.textureBytes();
    finishedResultIds.push_back(id);
    consumedBytes += bytes;
    // The bytes just added are part of this check, so the output that crosses the limit is the one
    // that causes the hold.
    if (blockingWaits.load() == 0 && isOverBudgetLocked())
        engine->holdOutputs();
    lock.unlock();
    // One call is queued for each output. The first to run takes every id recorded so far, and
    // those that find the list empty return.
    QMetaObject::invokeMethod(
        this, [this] { consumeFinishedOutputs(); }, Qt::QueuedConnection);
}

// Publishes finished outputs ahead of the end of their frame, gives their bytes back to the budget
// and lifts the hold if that is enough. Ids and keys are copied under the lock, so publishing does
// not block the engine thread.
void EngineIntegration::Impl_::consumeFinishedOutputs()
{
    std::vector<uint64_t> ids;
    uint64_t bytes = 0;
    std::map<uint64_t, OutputKey> keys;
    {
        std::lock_guard<std::mutex> lock(finishedLock);
        ids.swap(finishedResultIds);
        // Remembers how much this call accounts for. If 300 MiB are noted here and another 100 MiB
        // finish while publishing, the subtraction below leaves those 100 MiB counted.
        bytes = consumedBytes;
        for (uint64_t id : ids) {
            const auto found = outputIndex.find(id);
            if (found != outputIndex.end())
                keys.emplace(id, found->second);
        }
    }
    if (ids.empty())
        return;
    RenderResults subset;
    inMainGlContext([&] {
        for (uint64_t id : ids) {
            const auto key = keys.find(id);
            // The frame may have ended before this queued call ran. Its index is then empty and
            // publishFrameResults has already published the output.
            if (key == keys.end())
                continue;
            const auto stack = registeredOutputs.find(key->second.stack);
            if (stack == registeredOutputs.end() || droppedStacks.count(stack->first) != 0)
                continue;
            const auto channel = stack->second.find(key->second.channelType);
            if (channel == stack->second.end())
                continue;
            // A reference of its own keeps the result alive after the entry is erased below.
            RenderResultPtr fresh = channel->second;
            publish(publishedResults[key->second.stack][key->second.channelType], fresh);
            // Taken out so that the end of the frame does not publish the same output a second
            // time.
            stack->second.erase(channel);
            if (stack->second.empty())
                registeredOutputs.erase(stack);
            // A result that delivered nothing is published, but listeners are not told of it as an
            // update.
            if (fresh->result() && fresh->result()->status() != IEngineResult::NothingDelivered)
                subset[key->second.stack][key->second.channelType] = fresh;
        }
    });
    emit owner->resultsSubsetUpdated(subset);
    // Taken after the signal, so slots may call isOverBudget, which needs this lock. Until they
    // have run, the consumed bytes still count.
    std::lock_guard<std::mutex> lock(finishedLock);
    consumedBytes = consumedBytes > bytes ? consumedBytes - bytes : 0;
    if (engine->isHoldingOutputs() && !isOverBudgetLocked())
        engine->releaseOutputs();
}

// The caller must hold finishedLock, since both the probe and consumedBytes are read. Called from
// the engine thread as well as the main thread.
bool EngineIntegration::Impl_::isOverBudgetLocked() const
{
    std::pair<uint64_t, uint64_t> usage { 0, 0 };
    if (budgetProbe)
        usage = budgetProbe();
    else if (!missingProbeWarned.exchange(true))
        logWarning(kEngineIntegrationChannel, "No budget probe installed: the texture pool counts as empty");
    return isOverBudgetFor(consumedBytes, usage.first, usage.second, ramLimit, machineRam);
}

// All changes to onFrameDone go through here, so that the flag read by the engine thread agrees
// with it.
void EngineIntegration::Impl_::setOnFrameDone(std::function<void()> done)
{
    onFrameDone = std::move(done);
    onDemandFrame.store(bool(onFrameDone));
}

// A change from elsewhere may have altered the last action of the edition target, so the delegate
// is built again before the changes are processed.
void EngineIntegration::Impl_::onNewChangesAvailable_()
{
    if (inDelegateCall)
        return;
    refreshAnimationDelegate();
    processChanges();
}

// The second of quiet has passed: an animated delegate that stayed settled needs no more ticks.
void EngineIntegration::Impl_::onStopAnimationTimeout_()
{
    if (editionDelegate && editionDelegate->isAnimated())
        killAnimationTimer();
}

void EngineIntegration::Impl_::killAnimationTimer()
{
    if (animationTimerId)
        killTimer(animationTimerId);
    // Zero means "no timer", which updateAnimationTimer, toggleAnimation and
    // isAnimationTimerActive rely on.
    animationTimerId = 0;
}

// Builds a new delegate for the current edition target. The action stays an invalid Object when
// the target is no action group, its sub-stack is empty or reading it fails, and the delegate is
// then created with that.
void EngineIntegration::Impl_::refreshAnimationDelegate()
{
    Object action;
    QVX_RUN_LOGGED(kEngineIntegrationChannel, {
        const EditionTargetPresenter target(editionTarget);
        if (editionTarget.isValid() && target.isActionGroup()) {
            const Object subStack = target.subStack();
            if (subStack.isValid() && subStack.arraySize("items") > 0)
                action = subStack.getObjectAt("items", -1);
        }
    });
    editionDelegate = services.createAnimationDelegate ? services.createAnimationDelegate(action)
                                                       : std::make_shared<AnimationStrokeEditionDelegate>(action);
    // The running timer used the interval of the previous delegate. It starts again when an
    // edition is accepted or the animation is toggled on.
    killAnimationTimer();
}

void EngineIntegration::Impl_::updateAnimationTimer()
{
    if (editionDelegate && editionDelegate->isAnimated()) {
        if (!animationTimerId) {
            animationTimerId = startTimer(editionDelegate->animationInterval(), Qt::CoarseTimer);
            // Restarted with the timer, so the first tick measures from here and not from the last
            // animation.
            animationClock.restart();
        }
    } else {
        killAnimationTimer();
    }
}

// Called when an edition is accepted and on each move. endEdition does not clear the flag; that is
// left to the tracker.
void EngineIntegration::Impl_::markEditing()
{
    tracker->editing = true;
    tracker->quietTimer.start();
}

void EngineIntegration::Impl_::timerEvent(QTimerEvent* event)
{
    if (refreshTimerId && event->timerId() == refreshTimerId) {
        processChanges();
        return;
    }
    if (animationTimerId && event->timerId() == animationTimerId) {
        if (!editionDelegate)
            return;
        // Keeps the changes made by animate from triggering onNewChangesAvailable_; the explicit
        // processChanges below handles them in one go.
        const bool was = std::exchange(inDelegateCall, true);
        // restart returns the milliseconds since the last tick and starts over, so 40 ms reach the
        // delegate as 0.04 s.
        const float seconds = float(animationClock.restart()) / 1000.0f;
        editionDelegate->animate(seconds);
        processChanges();
        inDelegateCall = was;
    }
}

// Changes a material's resolution for a coming render and returns whether it did. Unless `exact`,
// no side ever shrinks: exponents 10 and 11 with 11 and 9 wanted become 11 and 11, while `exact`
// gives 11 and 9.
bool EngineIntegration::Impl_::raiseResolution(Object material, int32_t log2Width, int32_t log2Height, bool exact)
{
    const PaintData::Int2 current = material.getPrimitive("resolutionLog2").int2Value();
    const PaintData::Int2 wanted = exact
        ? PaintData::Int2(log2Width, log2Height)
        : PaintData::Int2(std::max(current.x(), log2Width), std::max(current.y(), log2Height));
    if (wanted == current)
        return false;
    // Only the first raise saves the resolution. A second one would otherwise record the raised
    // value as the one to go back to.
    if (!materialResolutionOverrides.contains(material))
        materialResolutionOverrides.insert(material, current);
    const bool was = std::exchange(inDelegateCall, true);
    material.setPrimitive("resolutionLog2", Primitive(wanted));
    inDelegateCall = was;
    return true;
}

// Writes the saved resolutions back to the document. The listener records these as ordinary
// changes, which reach the engine with the next pushChanges.
void EngineIntegration::Impl_::restoreResolutions()
{
    const bool was = std::exchange(inDelegateCall, true);
    QVX_RUN_LOGGED(kEngineIntegrationChannel, {
        for (auto it = materialResolutionOverrides.cbegin(); it != materialResolutionOverrides.cend(); ++it) {
            // A material may have been deleted since it was raised; there is nothing to restore
            // then.
            if (it.key().isValid())
                Object(it.key()).setPrimitive("resolutionLog2", Primitive(it.value()));
        }
    });
    materialResolutionOverrides.clear();
    inDelegateCall = was;
}

void EngineIntegration::Impl_::waitForEngine()
{
    // A hold only the main thread could lift would never end while it waits here; none is set meanwhile.
    ++blockingWaits;
    engine->releaseOutputs();
    engine->waitIdle();
    --blockingWaits;
}

// ---------------------------------------------------------------------------------------------------------------

EngineIntegration::EngineIntegration(int mode, QThread* engineThread, SceneResources resources, DataContext* context,
    const char* engineName, unsigned flags, EngineIntegrationServices services)
    : BaseListener(context, 1)
    , impl_(
          std::make_unique<Impl_>(this, mode, engineThread, resources, context, engineName, flags, std::move(services)))
{
    // Lets RenderResults travel through queued signal connections.
    qRegisterMetaType<Qvx::RenderResults>("Qvx::RenderResults");
}

EngineIntegration::~EngineIntegration()
{
    // Destroyed here, while the owner is still whole, because Impl_ keeps a plain pointer to it
    // and emits its signals.
    impl_.reset();
}

void EngineIntegration::processChanges()
{
    impl_->processChanges();
}

// Calls nest: two holds need two releases. A frame already running is not stopped; the next one is
// what waits.
void EngineIntegration::holdFrames()
{
    ++impl_->framesHeld;
}

void EngineIntegration::releaseFrames()
{
    // A release without a matching hold is ignored, and only the one that brings the count to zero
    // processes the changes gathered meanwhile.
    if (impl_->framesHeld > 0 && --impl_->framesHeld == 0)
        impl_->processChanges();
}

void EngineIntegration::invalidateOutputs()
{
    impl_->outputsNeedRefresh = true;
    impl_->processChanges();
}

IEngineFrontEnd* EngineIntegration::engine() const
{
    return impl_->engine.get();
}

bool EngineIntegration::isEngineBusy() const
{
    return impl_->engineBusy;
}

// Refers to the live map, which changes whenever a frame or a single output is published.
const RenderResults& EngineIntegration::publishedResults() const
{
    return impl_->publishedResults;
}

const DirtyRegion& EngineIntegration::dirtyRegion() const
{
    return impl_->dirtyRegion;
}

void EngineIntegration::resetDirtyRegion()
{
    impl_->dirtyRegion.reset();
}

// Sets the target first, then builds the delegate from it, then processes, so the passes already
// see the new mask or selection owner.
void EngineIntegration::setEditionTarget(const Object& target, QObject* context)
{
    impl_->editionTarget = target;
    impl_->editionContext = context;
    impl_->outputsNeedRefresh = true;
    impl_->refreshAnimationDelegate();
    impl_->processChanges();
}

// Takes effect at the next output pass; no frame is started from here.
void EngineIntegration::addBackgroundStack(quint64 materialUid, const QString& label)
{
    impl_->backgroundStacks.insert({ materialUid, label });
}

void EngineIntegration::addBackgroundStack(const Object& stack)
{
    QVX_RUN_LOGGED(kEngineIntegrationChannel, impl_->backgroundStacks.insert(keyOfStack(stack)));
}

void EngineIntegration::removeBackgroundStack(quint64 materialUid, const QString& label)
{
    impl_->backgroundStacks.erase({ materialUid, label });
}

void EngineIntegration::removeBackgroundStack(const Object& stack)
{
    QVX_RUN_LOGGED(kEngineIntegrationChannel, impl_->backgroundStacks.erase(keyOfStack(stack)));
}

// The next pass finds nothing published for this stack and treats its channels as new. Callers
// that want that pass now use reloadStack.
void EngineIntegration::forgetPublishedResults(const StackKey& key)
{
    inMainGlContext([&] { impl_->publishedResults.erase(key); });
}

// Drops all that is kept for the stacks of one material except those with a kept label. With
// labels A and B and only A kept, the results and the background entry of B go.
void EngineIntegration::removeStackOutputs(quint64 materialUid, const QSet<QString>& keptLabels)
{
    Impl_& d = *impl_;
    const auto removed
        = [&](const StackKey& key) { return key.materialUid == materialUid && !keptLabels.contains(key.label); };
    inMainGlContext([&] {
        for (auto it = d.publishedResults.begin(); it != d.publishedResults.end();)
            it = removed(it->first) ? d.publishedResults.erase(it) : std::next(it);
        for (auto it = d.registeredOutputs.begin(); it != d.registeredOutputs.end();) {
            if (!removed(it->first)) {
                ++it;
            } else if (d.engineBusy) {
                // The engine is writing them: they go when its frame ends.
                d.droppedStacks.insert(it->first);
                ++it;
            } else {
                it = d.registeredOutputs.erase(it);
            }
        }
    });
    for (auto it = d.backgroundStacks.begin(); it != d.backgroundStacks.end();)
        it = removed(*it) ? d.backgroundStacks.erase(it) : std::next(it);
}

void EngineIntegration::setEditedStack(const Object& stack)
{
    // An invalid stack leaves the default key, so passing one clears the edited stack.
    StackKey key;
    if (stack.isValid())
        QVX_RUN_LOGGED(kEngineIntegrationChannel, key = keyOfStack(stack));
    if (key == impl_->editedStack)
        return;
    impl_->editedStack = key;
    // The stack being edited must not be treated as background work.
    impl_->backgroundStacks.erase(key);
    impl_->outputsNeedRefresh = true;
    impl_->processChanges();
}

StackKey EngineIntegration::editedStack() const
{
    return impl_->editedStack;
}

// Asks for a stack to be looked at again, as background work unless it is the edited one. The
// refresh happens at the next processChanges.
void EngineIntegration::updateStack(const Object& stack)
{
    if (!stack.isValid())
        return;
    StackKey key;
    QVX_RUN_LOGGED(kEngineIntegrationChannel, key = keyOfStack(stack));
    if (key != impl_->editedStack)
        impl_->backgroundStacks.insert(key);
    impl_->outputsNeedRefresh = true;
}

// The order matters: forgetting first makes the pass started by invalidateOutputs see the stack as
// unpublished.
void EngineIntegration::reloadStack(const StackKey& key)
{
    forgetPublishedResults(key);
    invalidateOutputs();
}

void EngineIntegration::requestFullUpdate()
{
    impl_->dirtyRegion.dirty = true;
    invalidateOutputs();
}

void EngineIntegration::onTextureRestored(quint64 materialUid, const QString& stackLabel)
{
    const StackKey key { materialUid, stackLabel };
    if (key != impl_->editedStack)
        impl_->backgroundStacks.insert(key);
    impl_->outputsNeedRefresh = true;
}

// The material uid belongs to the published result, not to one still rendering; it is 0 if no mask
// was ever published. Pass null if it is not needed.
RenderResultPtr EngineIntegration::publishedMaskResult(quint64* materialUid) const
{
    if (materialUid)
        *materialUid = impl_->maskOutput.publishedMaterialUid;
    return impl_->maskOutput.published;
}

RenderResultPtr EngineIntegration::publishedSelectionResult(quint64* materialUid) const
{
    if (materialUid)
        *materialUid = impl_->selectionOutput.publishedMaterialUid;
    return impl_->selectionOutput.published;
}

bool EngineIntegration::isEditing() const
{
    return impl_->tracker->editing;
}

// The engine thread calls the probe, so it is replaced under the lock. The probe itself runs with
// that lock held and must not call back into isOverBudget or releaseEngineIfUnderBudget, which
// would deadlock.
void EngineIntegration::setBudgetProbe(BudgetProbe probe)
{
    std::lock_guard<std::mutex> lock(impl_->finishedLock);
    impl_->budgetProbe = std::move(probe);
}

void EngineIntegration::setResultsEstimateCap(quint64 bytes)
{
    impl_->resultsEstimateCap = bytes;
}

// For callers that have freed memory outside the integration: a held engine goes on if that
// brought it under budget.
void EngineIntegration::releaseEngineIfUnderBudget()
{
    if (!impl_->trackFinishedOutputs || !impl_->engine)
        return;
    std::lock_guard<std::mutex> lock(impl_->finishedLock);
    if (impl_->engine->isHoldingOutputs() && !impl_->isOverBudgetLocked())
        impl_->engine->releaseOutputs();
}

void EngineIntegration::reduceBudgets()
{
    // In mode 0 this lasts until the next ordinary frame, for which startFrame sends budgets of
    // its own.
    impl_->withEngineSignalsBlocked([](IEngineFrontEnd& engine) { engine.setBudgets(kReducedBudgets); });
}

void EngineIntegration::onSvtWriteFootprintDropped()
{
    releaseEngineIfUnderBudget();
}

// Renders and returns when the engine is idle. As the engine's signals are blocked, the end of
// this frame publishes nothing, and engineBusy is never set for it.
void EngineIntegration::renderSynchronously()
{
    impl_->withEngineSignalsBlocked([this](IEngineFrontEnd& engine) {
        RenderOptions options;
        options.engaged = true;
        options.budgets = kReducedBudgets;
        engine.requestRender(options);
        impl_->waitForEngine();
    });
}

uint64_t EngineIntegration::ramLimit() const
{
    return impl_->ramLimit;
}

uint64_t EngineIntegration::outsideConsumption() const
{
    return impl_->outsideConsumption;
}

bool EngineIntegration::isOverBudget() const
{
    std::lock_guard<std::mutex> lock(impl_->finishedLock);
    return impl_->isOverBudgetLocked();
}

void EngineIntegration::setEditionDelegate(std::shared_ptr<IEditionDelegate> delegate)
{
    impl_->editionDelegate = std::move(delegate);
}

std::shared_ptr<IEditionDelegate> EngineIntegration::editionDelegate() const
{
    return impl_->editionDelegate;
}

// Offers the start of a stroke to the delegate. If it declines, or there is none, neither the
// editing state nor the timer changes. The sub-stack passed on is invalid when the target is no
// action group.
bool EngineIntegration::beginEdition(
    QPointF position, float pressure, const Object& selectionNode, std::shared_ptr<StrokeCamera> camera)
{
    Impl_& d = *impl_;
    const bool was = std::exchange(d.inDelegateCall, true);
    bool accepted = false;
    if (d.editionDelegate) {
        Object subStack;
        QVX_RUN_LOGGED(kEngineIntegrationChannel, {
            const EditionTargetPresenter target(d.editionTarget);
            if (d.editionTarget.isValid() && target.isActionGroup())
                subStack = target.subStack();
        });
        accepted = d.editionDelegate->beginEdition(position, pressure, subStack, selectionNode, camera);
        if (accepted) {
            d.markEditing();
            d.updateAnimationTimer();
            // Called by hand, because the change signals of the delegate are ignored while
            // inDelegateCall is set.
            d.processChanges();
        }
    }
    d.inDelegateCall = was;
    return accepted;
}

void EngineIntegration::continueEdition(QPointF position, float pressure)
{
    Impl_& d = *impl_;
    if (!d.editionDelegate)
        return;
    const bool was = std::exchange(d.inDelegateCall, true);
    // Marked before processing, so that processChanges chooses outputs for an edition in progress.
    d.markEditing();
    d.editionDelegate->continueEdition(position, pressure);
    d.processChanges();
    d.inDelegateCall = was;
}

// Processes the last changes of the stroke. The tracker may still report an edition at this point,
// so these outputs can still be chosen as edition outputs.
void EngineIntegration::endEdition(QPointF position)
{
    Impl_& d = *impl_;
    if (!d.editionDelegate)
        return;
    const bool was = std::exchange(d.inDelegateCall, true);
    d.editionDelegate->endEdition(position);
    d.processChanges();
    d.inDelegateCall = was;
}

bool EngineIntegration::isAnimated() const
{
    return impl_->editionDelegate && impl_->editionDelegate->isAnimated();
}

float EngineIntegration::animationTime() const
{
    return impl_->editionDelegate ? impl_->editionDelegate->animationTime() : 0.f;
}

bool EngineIntegration::isAnimationTimerActive() const
{
    return impl_->animationTimerId != 0;
}

// Switching on has an effect only if the current delegate is animated; otherwise the timer stays
// off.
void EngineIntegration::toggleAnimation()
{
    if (impl_->animationTimerId)
        impl_->killAnimationTimer();
    else
        impl_->updateAnimationTimer();
}

// Queues requests without starting a frame and skips those equal to one already waiting. The next
// processChanges outside an edition registers them.
void EngineIntegration::requestOutputs(const std::vector<RenderDesc>& requests)
{
    for (const RenderDesc& desc : requests) {
        if (std::find(impl_->pendingRequests.begin(), impl_->pendingRequests.end(), desc)
            == impl_->pendingRequests.end())
            impl_->pendingRequests.push_back(desc);
    }
}

void EngineIntegration::setResultsCallback(ResultsCallback callback)
{
    impl_->resultsCallback = std::move(callback);
}

// First half of an on-demand render: registers the output and returns its result, which is filled
// by a later renderOnDemand. Gives null without an engine or when the engine refuses the request.
RenderResultPtr EngineIntegration::registerOutputForRender(const OutputRequest& request, const OutputOptions& options)
{
    Impl_& d = *impl_;
    if (!d.engine)
        return {};
    QVX_RUN_LOGGED(kEngineIntegrationChannel, {
        const Object found = d.context ? d.context->findObject(request.uid) : Object();
        const Object material = findAncestor(found, [](const Object& o) { return o.typeName() == "DataMaterial"; });
        if (material.isValid())
            d.raiseResolution(material, request.resolutionLog2[0], request.resolutionLog2[1], false);
    });
    // The engine has to learn of the raised resolution before the output is registered.
    d.pushChanges();
    if (auto result = d.engine->registerOutput(request, options))
        return RenderResultPtr::create(std::move(result));
    return {};
}

// Second half of an on-demand render: runs a frame for outputs registered before and calls `done`
// on the main thread when it ends.
void EngineIntegration::renderOnDemand(std::function<void()> done)
{
    Impl_& d = *impl_;
    if (!d.engine)
        return;
    RenderOptions options;
    // Checked before restoreResolutions, which empties the map. Any raised material means that
    // this frame uses the preview budgets.
    if (!d.materialResolutionOverrides.isEmpty()) {
        options.engaged = true;
        options.budgets = PaintEngine::previewBudgets();
    }
    // Puts the document back before the frame starts. The change is not pushed here, so the engine
    // still renders at the raised resolution it was given earlier.
    d.restoreResolutions();
    // Must precede startFrame, which looks at it to lift a hold, and the frame itself, whose
    // outputs the engine thread skips by this flag.
    d.setOnFrameDone(std::move(done));
    d.startFrame(options);
}

// Renders one material output and blocks until its texture is ready, then passes ownership of the
// texture to the caller through `out`.
void EngineIntegration::renderTextureNow(
    TextureRecord& out, const MaterialRenderRequest& request, const OutputOptions& options)
{
    Impl_& d = *impl_;
    // Filled with an empty record first, so that each early return leaves id 0 and no texture.
    out.ownsTexture = true;
    out.id = 0;
    out.description = EngineTexture();
    if (!d.engine)
        return;
    QVX_RUN_LOGGED(kEngineIntegrationChannel, {
        Object material;
        const Object document = d.root();
        const std::size_t count = document.isValid() ? document.arraySize("materials") : 0;
        for (std::size_t i = 0; i < count && !material.isValid(); ++i) {
            const Object candidate = document.getObjectAt("materials", int32_t(i));
            // The request names the scene material, so the first document material with that uid
            // is the one whose resolution is set, here exactly as requested.
            if (MaterialPresenter(candidate).sceneMaterialUid() == request.materialUid)
                material = candidate;
        }
        if (material.isValid())
            d.raiseResolution(material, request.request.resolutionLog2[0], request.request.resolutionLog2[1], true);
    });
    d.pushChanges();
    std::unique_ptr<IEngineResult> result = d.engine->registerOutput(request, options);
    if (!result)
        return;
    RenderResultPtr wrapper = RenderResultPtr::create(std::move(result));
    TextureRecord local;
    inMainGlContext([&] {
        // The completion is a no-op, yet it marks the frame as on-demand: its end publishes nothing.
        renderOnDemand([] {});
        d.waitForEngine();
        // Takes the texture out of the result before the wrapper goes, and markTaken records that.
        // The wrapper is released inside this context because it may hold other GL objects.
        local.description = wrapper->result()->takeTexture();
        local.id = local.description.id;
        local.ownsTexture = true;
        wrapper->markTaken();
        wrapper.reset();
    });
    out.ownsTexture = local.ownsTexture;
    out.id = local.id;
    out.description = local.description;
}

// Drops published results of channels that were removed from a stack, without waiting for a frame.
// It acts after a change to the "channels" member of a material stack and ignores other
// notifications.
void EngineIntegration::onNotification(uint32_t flags, const Object& object, const DataMemberType* member)
{
    if (!member || member->name != "channels" || !(flags & DataChange_AfterChangeMask) || object.isNull())
        return;
    try {
        if (object.typeName() != "DataMaterialStack")
            return;
        // A stack that is not inside a document, such as one already detached, is left alone.
        const Object document
            = findAncestor(object.parent(), [](const Object& o) { return o.typeName() == "DataDocument"; });
        if (!document.isValid())
            return;
        // Channel types the stack still has. With 0, 1 and 3 published and 0 and 3 left in the
        // document, the loop below erases the result of 1.
        std::set<int32_t> types;
        const std::size_t channels = object.arraySize("channels");
        for (std::size_t c = 0; c < channels; ++c)
            types.insert(object.getObjectAt("channels", int32_t(c)).getIntValue("type"));
        const auto stack = impl_->publishedResults.find(keyOfStack(object));
        if (stack == impl_->publishedResults.end())
            return;
        bool erased = false;
        inMainGlContext([&] {
            for (auto it = stack->second.begin(); it != stack->second.end();) {
                if (types.count(it->first)) {
                    ++it;
                } else {
                    it = stack->second.erase(it);
                    erased = true;
                }
            }
        });
        // Emitted after the GL work and only if something went, so adding or reordering channels
        // sends no update.
        if (erased)
            emit resultsUpdated();
    } catch (const DataException& e) {
        QVX_LOG_DATA_EXCEPTION(kEngineIntegrationChannel, e);
    }
}

} // namespace Qvx
