#pragma once

#include "data/src/BaseListener.h"
#include "data/src/Object.h"
#include "engineintegration/src/DirtyRegion.h"
#include "engineintegration/src/EngineBudgetReport.h"
#include "engineintegration/src/RenderDesc.h"
#include "engineintegration/src/RenderResultWrapper.h"
#include "engineintegration/src/SceneResources.h"
#include "engineintegration/src/StackKey.h"
#include "engineintegration/src/TextureRecord.h"
#include "paintengine/src/core/EngineConfiguration.h"

#include <QObject>
#include <QPointF>
#include <QSet>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class QThread;

namespace Qvx {

class DataContext;
class IEditionDelegate;
class StrokeCamera;
class IEngineFrontEnd;

using RenderResults = std::map<StackKey, std::map<int32_t, RenderResultPtr>>;

// What an integration is built with besides the document: the engine (made by the owner's factory), the delegate it
// animates strokes with, and the machine readings its budgets start from. Readings left at 0 or empty are taken from
// this machine.
struct EngineIntegrationServices
{
    std::function<std::unique_ptr<IEngineFrontEnd>(const PaintEngine::EngineBudgets&, QThread*, const char*)>
        createEngine;
    // The delegate kept between gestures, over the edition target's last grouped action (a null object when
    // there is none); without it, an AnimationStrokeEditionDelegate.
    std::function<std::shared_ptr<IEditionDelegate>(const Object& action)> createAnimationDelegate;
    uint64_t systemMemoryBytes = 0;
    uint64_t machineRamBytes = 0;
    QString glRenderer;
    std::vector<MeshCounts> meshes;
    // Video memory of the sparse virtual textures, added to a main frame's reserve.
    std::function<uint64_t()> virtualTextureMemory;
};

// Binds one open document to one paint engine: pushes the document's changes into the engine, registers one
// output per channel of every used stack (plus the edited mask stack or selection node and the outputs other
// services ask for), starts frames, and publishes the finished results to the viewers. It keeps the engine
// within memory budgets, holding the engine thread while finished results wait to be consumed, drives the
// edition delegate for pointer editing and animation, and renders on request.
//
// Threads: everything runs on the main thread, which also owns the main GL context that results are published
// and released in. Only the engine's output-finished handler runs on the engine thread; it reads the output
// index and changes the finished list and the consumed byte count under the finished lock, and hands the rest
// to the main thread.
class EngineIntegration : public QObject, public BaseListener
{
    Q_OBJECT

public:
    enum Flag : unsigned
    {
        RefreshTimer = 1,
        TiledOutputs = 2,
        TrackFinishedOutputs = 4,
        AutoProcessChanges = 8,
    };
    using BudgetProbe = std::function<std::pair<uint64_t, uint64_t>()>;
    using ResultsCallback = std::function<void(const std::vector<RenderDesc>&, const std::vector<RenderResultPtr>&)>;

    EngineIntegration(int mode, QThread* engineThread, SceneResources resources, DataContext* context,
        const char* engineName, unsigned flags, EngineIntegrationServices services);
    ~EngineIntegration() override;
    EngineIntegration(const EngineIntegration&) = delete;
    EngineIntegration& operator=(const EngineIntegration&) = delete;

    void processChanges();
    // While held, no engine frame starts from document changes: they gather, and the last release hands them
    // all to one update and its frame. For callers that make many changes at once, and for measuring that update.
    void holdFrames();
    void releaseFrames();
    void invalidateOutputs();
    IEngineFrontEnd* engine() const;
    bool isEngineBusy() const;
    const RenderResults& publishedResults() const;
    const DirtyRegion& dirtyRegion() const;
    void resetDirtyRegion();
    void setEditionTarget(const Object& target, QObject* context);
    void addBackgroundStack(quint64 materialUid, const QString& label);
    void addBackgroundStack(const Object& stack);
    void removeBackgroundStack(quint64 materialUid, const QString& label);
    void removeBackgroundStack(const Object& stack);
    void forgetPublishedResults(const StackKey& key);
    // The texture set's stacks outside `keptLabels` (its shader no longer declares them) lose their outputs:
    // what was published, their background work, and what a running frame computes for them when it ends.
    void removeStackOutputs(quint64 materialUid, const QSet<QString>& keptLabels);
    // The stack the user edits: its outputs are never background work. A null object for none.
    void setEditedStack(const Object& stack);
    StackKey editedStack() const;
    // A changed stack: registered (again) in the engine, as background work unless it is the edited one.
    void updateStack(const Object& stack);
    // The engine recomputes one known stack from scratch (its shader changed): its published results go.
    void reloadStack(const StackKey& key);
    void requestFullUpdate();
    // A texture of a stack restored from the project's texture cache stands for the stack's results until the
    // engine has computed them: the engine computes them in the background.
    void onTextureRestored(quint64 materialUid, const QString& stackLabel);
    RenderResultPtr publishedMaskResult(quint64* materialUid = nullptr) const;
    RenderResultPtr publishedSelectionResult(quint64* materialUid = nullptr) const;
    // The editing flag of the real-time edition tracker.
    bool isEditing() const;

    // Memory.
    void setBudgetProbe(BudgetProbe probe);
    void setResultsEstimateCap(quint64 bytes);
    void releaseEngineIfUnderBudget();
    // Small engine budgets for when the paint engine is not used for a while (the path-traced view): the
    // engine gives back what it holds beyond them. Waits for a running frame first.
    void reduceBudgets();
    // The sparse-texture pool wrote pending tiles to disk and gave their memory back: an engine held for the
    // budget goes on when the budget now allows it.
    void onSvtWriteFootprintDropped();
    void renderSynchronously();
    uint64_t ramLimit() const;
    uint64_t outsideConsumption() const;
    bool isOverBudget() const;

    // Edition and animation.
    void setEditionDelegate(std::shared_ptr<IEditionDelegate> delegate);
    std::shared_ptr<IEditionDelegate> editionDelegate() const;
    bool beginEdition(
        QPointF position, float pressure, const Object& selectionNode, std::shared_ptr<StrokeCamera> camera);
    void continueEdition(QPointF position, float pressure);
    void endEdition(QPointF position);
    bool isAnimated() const;
    float animationTime() const;
    bool isAnimationTimerActive() const;
    void toggleAnimation();

    // Render on request.
    void requestOutputs(const std::vector<RenderDesc>& requests);
    void setResultsCallback(ResultsCallback callback);
    RenderResultPtr registerOutputForRender(const OutputRequest& request, const OutputOptions& options);
    void renderOnDemand(std::function<void()> done);
    void renderTextureNow(TextureRecord& out, const MaterialRenderRequest& request, const OutputOptions& options);

    void onNotification(uint32_t flags, const Object& object, const DataMemberType* member) override;

signals:
    void engineStatusChanged();
    void resultsUpdated();
    void resultsSubsetUpdated(Qvx::RenderResults results);
    void newChangesAvailable();

private:
    class Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx

Q_DECLARE_METATYPE(Qvx::RenderResults)
