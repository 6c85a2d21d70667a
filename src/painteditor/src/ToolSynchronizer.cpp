/*
 * Keeps a preview action's sources in step with those of the edited tool. A watcher on the tool's
 * sources triggers updateLayerActionSources, which compares the two sets and adds or drops mimics;
 * a change inside a single source arrives through its mimic's signal and goes straight to
 * updateEngine. Both paths end in updateEngine, which adapts mesh maps and channels and then lets
 * the engine process the changes. The shared state is the list of mimics, one per mirrored source.
 */
#include "painteditor/src/ToolSynchronizer.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ChannelTypeRange.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataHelpers.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MaterialStackPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "datautils/src/PreviewsUtils.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "engineintegration/src/EngineIntegration.h"
#include "k7applicationstate/src/K7AppState.h"
#include "painteditor/src/ObjectMimic.h"
#include "painteditor/src/PaintEditorConstants.h"
#include "utils/src/SignalsBlocker.h"

#include <QList>
#include <QSet>

namespace Qvx {

namespace {

constexpr uint32_t kAllChannelTypes = 0xfffffffu;

// The member name is asked of each action, since the tool and the preview action are different
// kinds of action and need not store their sources under the same name.
std::string sourcesMember(const Object& action)
{
    return ToolPresenter(action).sourcesSlot().memberName().toStdString();
}

} // namespace

struct ToolSynchronizer::Impl_
{
    std::unique_ptr<ObjectMemberWatcher> sourcesWatcher;
    Object tool;
    Object previewAction;
    Object previewMaterial;
    EngineIntegration* engineIntegration = nullptr;
    // Held by shared_ptr because a QList copies its elements, which a QObject does not allow.
    QList<std::shared_ptr<ObjectMimic>> mimics;

    void repointMeshMaps(const ObjectMimic& mimic) const;
};

ToolSynchronizer::ToolSynchronizer(
    const Object& tool, const Object& previewAction, EngineIntegration* engineIntegration)
    : impl_(std::make_unique<Impl_>())
{
    impl_->tool = tool;
    impl_->previewAction = previewAction;
    impl_->engineIntegration = engineIntegration;
    // Copies left by an earlier synchronizer go.
    impl_->previewAction.clearArray(sourcesMember(previewAction));
    // Watches the tool, not the preview action, so the edits made to the copies do not trigger it.
    impl_->sourcesWatcher = std::make_unique<ObjectMemberWatcher>(tool, sourcesMember(tool));
    connect(impl_->sourcesWatcher.get(), &ObjectMemberWatcher::dataChanged, this,
        &ToolSynchronizer::updateLayerActionSources);
    // Has to be found before the first synchronisation below, which reads it in updateEngine.
    impl_->previewMaterial
        = findAncestor(previewAction, [](const Object& object) { return object.typeName() == "DataMaterial"; });
    updateLayerActionSources();
}

ToolSynchronizer::~ToolSynchronizer()
{
    // The mimics and then the watcher go while the rest of Impl_ is still intact, so neither can
    // report a change to a half-destroyed synchronizer.
    impl_->mimics.clear();
    impl_->sourcesWatcher.reset();
}

int ToolSynchronizer::mirroredCount() const
{
    return impl_->mimics.size();
}

// Works on the difference of two sets, so unchanged sources keep their copies: going from sources
// A, B to B, C removes the copy of A, leaves that of B alone and appends one for C.
void ToolSynchronizer::updateLayerActionSources()
{
    Impl_& d = *impl_;
    const std::string member = sourcesMember(d.previewAction);
    QSet<Object> mirrored;
    for (const std::shared_ptr<ObjectMimic>& mimic : d.mimics)
        mirrored.insert(mimic->source());
    QSet<Object> current;
    for (auto [it, end] = ToolPresenter(d.tool).sources(); it != end; ++it)
        current.insert(*it);

    for (const Object& removed : mirrored - current) {
        for (int i = 0; i < d.mimics.size(); ++i) {
            if (d.mimics[i]->source() != removed)
                continue;
            try {
                // The position is looked up by the copy itself, since the order in the preview
                // action need not match that of the mimics.
                const int32_t index = d.previewAction.indexOfObject(member, d.mimics[i]->mirror());
                d.previewAction.removeAt(member, std::size_t(index));
            } catch (const DataException& exception) {
                QVX_LOG_DATA_EXCEPTION(PaintEditorChannel::MaterialPreview, exception);
            }
            // The mimic is dropped even if the removal above failed. Erasing shifts the list, so
            // the loop must stop here; a source has only one mimic anyway.
            d.mimics.removeAt(i);
            break;
        }
    }

    const ToolPresenter previewTool(d.previewAction);
    // A QSet has no defined order, so several sources added at once are appended in arbitrary
    // order.
    for (const Object& added : current - mirrored) {
        auto mimic = std::make_shared<ObjectMimic>(added, d.previewAction.context());
        d.mimics.append(mimic);
        // Configured before the connection is made, so this setup does not set off updateEngine
        // for a copy that is not yet in the action.
        previewTool.configureProceduralSource(mimic->mirror(), ToolPresenter::ChannelSource);
        connect(mimic.get(), &ObjectMimic::mimicUpdated, this, &ToolSynchronizer::updateEngine);
        try {
            d.previewAction.appendObject(member, mimic->mirror());
        } catch (const DataException& exception) {
            QVX_LOG_DATA_EXCEPTION(PaintEditorChannel::MaterialPreview, exception);
        }
    }
    // Called once after all removals and additions, so the engine sees the finished list rather
    // than each step.
    updateEngine();
}

// Compares each input's resource with the edited material's mesh maps and, on a match, substitutes
// the preview material's map for the same usage. Inputs that match none keep their resource.
void ToolSynchronizer::Impl_::repointMeshMaps(const ObjectMimic& mimic) const
{
    const Object mirror = mimic.mirror();
    if (SourcePresenter(mirror).sourceType() != SourcePresenter::ProceduralSource)
        return;
    const MaterialPresenter edited(K7AppState::instance()->editedMaterial());
    const MaterialPresenter preview(previewMaterial);
    for (auto [it, end] = SourcePresenter(mirror).sourcesInputs(); it != end; ++it) {
        Object input = *it;
        const QString url = SourcePresenter(input.getObject("source")).resourceUrl();
        if (url.isEmpty())
            continue;
        for (int usage = 0; usage < meshMapUsageCount; ++usage) {
            if (edited.meshMapUrl(MeshMapUsage(usage)) != url)
                continue;
            // If the preview lacks this map, the input keeps the edited one and only a warning is
            // logged.
            if (AbstractResource* resource = preview.meshMapResource(MeshMapUsage(usage)))
                input.setObject("source", createSourceForResource(*input.context(), resource));
            else
                logDebugWarning(PaintEditorChannel::MaterialPreview)
                    << meshMapUsageLabel(MeshMapUsage(usage), false) + "Mesh map for material preview is missing";
            break;
        }
    }
}

// Also a slot for each mimic's signal, so a change in one source goes over all the copies again. A
// data error ends the preparation early, but the engine is still asked to process what has
// changed.
void ToolSynchronizer::updateEngine()
{
    Impl_& d = *impl_;
    try {
        for (const std::shared_ptr<ObjectMimic>& mimic : d.mimics) {
            // The re-pointing edits the copy: it must not report itself again.
            SignalsBlocker blocked(mimic.get());
            d.repointMeshMaps(*mimic);
        }
        Object stack = MaterialPresenter(d.previewMaterial).defaultStack();
        const uint32_t previewTypes = stackChannelTypes(stack);
        std::unique_ptr<SignalsBlocker> engineBlocked;
        // Silences the engine integration while the channels are rebuilt. The blocker dies with
        // the try block, before processChanges is called.
        if (d.engineIntegration)
            engineBlocked = std::make_unique<SignalsBlocker>(d.engineIntegration);
        const uint32_t editedTypes
            = uint32_t(MaterialStackPresenter(K7AppState::instance()->editedStack()).channelTypes());
        // The channels are rebuilt only when the type masks differ, so an ordinary parameter edit
        // leaves them untouched.
        if (previewTypes != editedTypes) {
            stack.clearArray("channels");
            for (unsigned type : ChannelTypeRange(editedTypes, kAllChannelTypes))
                stack.appendObject("channels", createChannel(stack, int(type)));
        }
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(PaintEditorChannel::MaterialPreview, exception);
    }
    if (d.engineIntegration)
        d.engineIntegration->processChanges();
}

} // namespace Qvx
