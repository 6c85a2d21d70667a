/*
 * Shows the generator of a fill action and replaces or clears it. The action's sources are the
 * shared state: refresh treats a single procedural source as the generator, and the slots request
 * changes to the same source list. Choosing a generator builds and configures a detached source
 * first, then swaps it for all existing sources in one macro. Clearing uses the same removal
 * without an add. Updates return through updateFromData, which fills the column again.
 */
#include "views/src/GeneratorView.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/ToolSourceEdits.h"
#include "k7applicationstate/src/K7AppState.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceTavrel.h"
#include "utils/src/SignalConnections.h"
#include "views/src/AdvancedMenu.h"
#include "views/src/ChannelsEditor.h"
#include "views/src/LayerPropertiesForm.h"
#include "views/src/PrimitiveView.h"
#include "views/src/ProceduralGraph.h"
#include "views/src/ProceduralPanelColumn.h"
#include "views/src/ProceduralView.h"
#include "views/src/ResourceDropZone.h"
#include "views/src/ViewsLogChannels.h"

#include <QFrame>
#include <QVBoxLayout>

namespace Qvx {

namespace {

// The procedural of the action's only source when that source is procedural; null otherwise.
Object generatorProcedural(const Object& action)
{
    auto [it, end] = ToolPresenter(action).sources();
    if (it == end)
        return Object();
    // Taken before the iterator moves on, because the next line advances it to see whether a
    // second source follows. Two or more sources, such as one per channel, count as no generator.
    const Object only = *it;
    if (++it != end || SourcePresenter(only).sourceType() != SourcePresenter::ProceduralSource)
        return Object();
    return only.getObject("procedural");
}

} // namespace

class GeneratorView::Impl_ : public QObject
{
public:
    explicit Impl_(GeneratorView* view)
        : view_(view)
        , column(buildLayerPropertiesForm(view, QStringLiteral("GeneratorView"), QSize(648, 459),
                     GeneratorView::tr("Layer properties"), "generator_label", GeneratorView::tr("Generator")),
              view, QStringLiteral("generator"), 0, 0)
    {
        column.zone->setTitle(GeneratorView::tr("Generator"));
        column.zone->setResourcesFilterName(QStringLiteral("Generators picker"));
        connect(column.zone, &ResourceDropZone::resourceSelected, this, &Impl_::onGeneratorSelected);
        connect(column.zone, &ResourceDropZone::clearRequested, this, &Impl_::clearGenerator);
    }

    void refresh(const Object& action)
    {
        // Null when the action has no source, several sources or one that isn't procedural; the
        // panel then shows "No generator selected" with no parameters.
        const Object found = generatorProcedural(action);
        ResourceTavrel* resource = found.isValid() ? proceduralGraph(found) : nullptr;
        column.showResource(resource, GeneratorView::tr("No generator selected"), GeneratorView::tr("%1 (Outdated)"));
        column.zone->setAdvancedOptionsVisible(hasAdvancedOptions(action));
        column.procedural->setData(found);
        column.showChannels(action);
    }

    void onGeneratorSelected(AbstractResource* resource)
    {
        auto* graph = qobject_cast<ResourceTavrel*>(resource);
        const Object action = view_->data();
        // Checked before the action, so a wrong resource is logged even when the view has no data.
        if (!graph) {
            logWarning(kGeneratorViewLog, QStringLiteral("Generator selected is not a tavrel file"));
            return;
        }
        // The context is needed below to create the new source in the same document as the action.
        if (!action.isValid() || !action.context())
            return;
        K7AppState* state = K7AppState::instance();
        // Declared outside the logged block, because a data error in there is caught and only
        // logged. The source then stays null, and the check after the block ends the slot with the
        // old generator untouched.
        Object source;
        QVX_RUN_LOGGED(kGeneratorViewLog, {
            const auto ref = ProceduralResourceRef::create(graph, state->editedStack());
            source = createProceduralSource(*action.context(), *ref, 1);
        });
        if (!source.isValid())
            return;
        // Not attached yet: these writes are the source's first state, not undo steps.
        QVX_RUN_LOGGED(kGeneratorViewLog, {
            Object made = source.getObject("procedural");
            if (made.arraySize("outputs") == 1 && !editionTargetInMask()) {
                // ~uint32_t(0) is 0xFFFFFFFF, every channel bit set. With a single output there is
                // no choice of which output feeds which channel, so both the source and that
                // output take them all. Generators with several outputs and mask edits keep what
                // createProceduralSource gave them.
                source.setPrimitive("channelTypes", Primitive(~uint32_t(0)));
                Struct first = made.getStructAt("outputs", 0);
                first.setPrimitive("channelTypes", Primitive(~uint32_t(0)));
            }
        });
        // Logged apart from the block above, so an error in one doesn't skip the other. Both come
        // before the add request, so the source enters the action with its mesh maps bound and its
        // configuration done.
        QVX_RUN_LOGGED(kGeneratorViewLog, {
            bindMeshMapInputs(source, state->editedMaterial());
            ToolPresenter(action).configureProceduralSource(source, ToolPresenter::ChannelSource);
        });
        emit view_->startMacro(GeneratorView::tr("Set generator"));
        // The old sources go in the same macro as the add, so one undo brings them back, and the
        // new source ends up alone, which generatorProcedural requires to show it.
        removeSources(action);
        // The slot names the object and the array member that hold the sources, so the code needs
        // no knowledge of where this kind of action keeps them.
        const ObjectSlot slot = ToolPresenter(action).sourcesSlot();
        emit view_->add_object_requested(slot.owner(), slot.memberName(), -1, source);
        emit view_->endMacro();
    }

    void clearGenerator()
    {
        const Object action = view_->data();
        if (!action.isValid())
            return;
        emit view_->startMacro(GeneratorView::tr("Clear generator"));
        removeSources(action);
        emit view_->endMacro();
    }

    // Every element, one request at a time, always the last.
    void removeSources(const Object& action)
    {
        const ObjectSlot slot = ToolPresenter(action).sourcesSlot();
        // Read once before the loop, as requests wait for the caller's macro to close and the size
        // would not shrink meanwhile. Three sources give three requests for -1. Call it only
        // between startMacro and endMacro, so that the removals form one undo step.
        const std::size_t count = slot.owner().arraySize(slot.memberName().toStdString());
        for (std::size_t i = 0; i < count; ++i)
            emit view_->remove_object_requested(slot.owner(), slot.memberName(), -1);
    }

    GeneratorView* view_;
    ProceduralPanelColumn column;
};

GeneratorView::GeneratorView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>(this))
{
}

GeneratorView::~GeneratorView() = default;

void GeneratorView::updateFromData(const Object& object)
{
    // Data errors from any part of the refresh end here in the log and don't reach the caller.
    QVX_RUN_LOGGED(kGeneratorViewLog, impl_->refresh(object));
}

} // namespace Qvx
