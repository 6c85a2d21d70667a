/*
 * Applies a clicked resource to the tool being edited. Dispatch goes by the resource's dynamic
 * kind, then by its usage flags or preset type. The alpha and material paths build a paint action
 * in a temporary DataContext on the resource's context and transfer it to the tool through a
 * DataModifier on that tool's undo stack; presets are copied or instantiated before they are
 * applied. The edited tool, material, stack and edition target all come from K7AppState, and a
 * tool that ToolPresenter finds invalid ends the work before anything is built.
 */
#include "resourcesview/src/ResourceClickActivation.h"

#include "data/src/DataContext.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/EditionTargetPresenter.h"
#include "datautils/src/MeshMapReferences.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/ProceduralResourceRef.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/SourcePresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "datautils/src/ToolSourceEdits.h"
#include "k7applicationstate/src/K7AppState.h"
#include "resources/src/ResourceImage.h"
#include "resources/src/ResourceLockGuard.h"
#include "resources/src/ResourceTavrel.h"
#include "toolpreset/src/ResourcePreset.h"

#include <QCoreApplication>

namespace Qvx {

namespace {

constexpr char kTranslationContext[] = "Qvx::ResourcePreset";
// All 32 bits set; setToolAlpha writes it to "channelTypes" of both the source and its first
// output.
constexpr uint32_t kEveryChannel = 0xFFFFFFFFu;

// Usages are flags, so one resource can answer true for several of them; the order in which
// callers test them decides which one wins.
bool hasUsage(AbstractResource& resource, AbstractResource::Usage usage)
{
    return resource.usage().testFlag(usage);
}

Object editedTool()
{
    return K7AppState::instance()->editedAction();
}

QUndoStack* undoStackOf(const Object& tool)
{
    return K7AppState::instance()->undoStackFor(tool);
}

// The builders and the typed accesses raise data errors; a click reports nothing, the log keeps them.
const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("Resource Widgets");
    return name;
}

} // namespace

void ResourceClickActivation::setToolAlpha(AbstractResource& resource)
{
    const Object tool = editedTool();
    const ToolPresenter presenter(tool);
    if (!presenter.isValid())
        return;
    runLoggingFailure(channel(), __FILE__, __LINE__, [&] {
        DataContext context(resource.context());
        Object source = createSourceForResource(context, &resource);
        // Returning here, before the modifier exists, leaves no entry in the undo history.
        if (source.isNull())
            return;
        source.setPrimitive("channelTypes", Primitive(kEveryChannel));
        if (source.typeName() == "DataSourceProcedural") {
            Object procedural = source.getObject("procedural");
            // The first output is read only after the array is known to have one, as a procedural
            // may declare no outputs.
            if (procedural.isValid() && procedural.arraySize("outputs") > 0) {
                Struct output = procedural.getStructAt("outputs", 0);
                output.setPrimitive("channelTypes", Primitive(kEveryChannel));
            }
            bindMeshMapInputs(source, K7AppState::instance()->editedMaterial());
        }
        presenter.configureProceduralSource(source, ToolPresenter::TransparentSource);
        Object action = context.createObject("DataActionPaint");
        // Emptied first so that the array holds exactly one element, the new source, whatever the
        // created action started with.
        action.clearArray("sourceTransparent");
        action.appendObject("sourceTransparent", source);

        DataModifier modifier(undoStackOf(tool));
        modifier.startMacro(QCoreApplication::translate(kTranslationContext, "Restore alpha"));
        if (presenter.isBrushTool())
            presenter.copySourceTransparentFrom(action, &modifier);
        modifier.endMacro();
    });
}

void ResourceClickActivation::operator()(ResourceImage& image) const
{
    if (hasUsage(image, AbstractResource::MASK))
        setToolAlpha(image);
}

// The mask usage is tested first, so a procedural flagged as both mask and material becomes the
// alpha and leaves the colour source alone. One with neither flag does nothing.
void ResourceClickActivation::operator()(ResourceTavrel& tavrel) const
{
    if (hasUsage(tavrel, AbstractResource::MASK)) {
        setToolAlpha(tavrel);
        return;
    }
    if (!hasUsage(tavrel, AbstractResource::MATERIAL))
        return;
    const Object tool = editedTool();
    const ToolPresenter presenter(tool);
    if (!presenter.isValid())
        return;
    runLoggingFailure(channel(), __FILE__, __LINE__, [&] {
        K7AppState* state = K7AppState::instance();
        DataContext context(tavrel.context());
        const std::unique_ptr<ProceduralResourceRef> ref = ProceduralResourceRef::create(&tavrel, state->editedStack());
        Object source = createProceduralSource(context, *ref, 1);
        SourcePresenter(source).setMode(1);
        Object action = context.createObject("DataActionPaint");
        bindMeshMapInputs(source, state->editedMaterial());
        // Runs before the colour source is appended, so nothing it writes can replace that source.
        initializePaintAction(action);
        action.appendObject("sourceColor", source);
        presenter.configureProceduralSource(source, ToolPresenter::ChannelSource);
        // The finished action is wrapped as a material preset, so it reaches the tool through the
        // same applyToolPreset call as a stored preset.
        const Object preset = makeToolPreset(action, MaterialPreset, &context);
        DataModifier modifier(undoStackOf(tool));
        applyToolPreset(preset, tool, &modifier);
    });
}

void ResourceClickActivation::operator()(ResourcePreset& preset) const
{
    // Held until the function returns, so the type, root and instance of the preset are all read
    // under the one read lock.
    const ResourceLockGuard lock(ResourceLockGuard::Read, &preset);
    const Object tool = editedTool();
    if (!ToolPresenter(tool).isValid())
        return;
    K7AppState* state = K7AppState::instance();
    const EditionTargetPresenter target(state->editionTarget());
    runLoggingFailure(channel(), __FILE__, __LINE__, [&] {
        // A material applied while a mask is edited is instantiated in a temporary context,
        // reduced to a single source and wrapped again as a material preset. This branch ends here
        // whatever applyToolPreset returns, so it never replaces the edited tool.
        if (target.isInMask() && preset.presetType() == MaterialPreset) {
            DataContext context(preset.presetResourceContext());
            const Object instance = preset.instantiate(&context);
            if (instance.isNull())
                return;
            reduceToSingleSource(instance);
            const Object wrapped = makeToolPreset(instance, MaterialPreset, &context);
            DataModifier modifier(undoStackOf(tool));
            applyToolPreset(wrapped, tool, &modifier);
            return;
        }
        DataModifier modifier(undoStackOf(tool));
        DataContext context(preset.presetResourceContext());
        const Object root = preset.root();
        if (root.isNull())
            return;
        // Works on a clone in the temporary context, so applying the preset does not write into
        // the preset's own data.
        const Object copy = root.clone(&context);
        // The result chooses the path. True means that the tool took the preset, and the mesh map
        // update then goes through the same modifier; false leads on to replacing the whole tool.
        if (applyToolPreset(copy, tool, &modifier)) {
            updateLayerMeshMaps(tool, state->editedMaterial(), &modifier);
            return;
        }
        // A tool that is itself the edition target must not be swapped for another, so the click
        // ends here without a change.
        if (state->isEditionTargetEditedAction())
            return;
        // A whole tool: it becomes the edited tool. It lies outside the document until painted with, so its
        // settings are made on it at once rather than through the project's history.
        const Object instance = preset.instantiate(state->documentRoot());
        if (instance.isNull())
            return;
        if (target.isInMask())
            reduceToSingleSource(instance);
        // The null modifier makes this update without an undo entry. It comes before
        // setEditedAction, so the new tool already has its mesh maps when it becomes the edited
        // one.
        updateLayerMeshMaps(instance, state->editedMaterial(), nullptr);
        state->setEditedAction(instance);
    });
}

// Overloads are chosen by static type, so the casts are needed to reach the specific operators;
// calling with a plain AbstractResource picks the empty one. A new kind of resource needs its own
// branch here as well as its overload.
void ResourceClickActivation::activate(AbstractResource* resource)
{
    const ResourceClickActivation activation;
    if (!resource)
        return;
    if (auto* tavrel = qobject_cast<ResourceTavrel*>(resource))
        activation(*tavrel);
    else if (auto* preset = qobject_cast<ResourcePreset*>(resource))
        activation(*preset);
    else if (auto* image = qobject_cast<ResourceImage*>(resource))
        activation(*image);
    else
        activation(*resource);
}

} // namespace Qvx
