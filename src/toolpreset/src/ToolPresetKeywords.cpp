// The behaviour keywords of tool preset data: "dynamicstroke" and "randomseed", from the tweaks the saved tool
// gives to procedural inputs. Classes are told apart by their exact type, as stored; a material preset skips
// the transparency sources, a brush preset the colour sources, and the stencil never counts.

#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/DataToolPreset.h"
#include "paintdata/src/DataTweaks.h"
#include "resources/src/InputTag.h"
#include "resources/src/ResourceMetaData.h"
#include "toolpreset/src/ResourcePresetDef.h"

#include <QSet>
#include <QStringList>
#include <string_view>
#include <typeinfo>

namespace Qvx {

using namespace PaintData;

namespace {

// Compares the dynamic type exactly, so an object of a derived class does not match its base. The
// static casts in the walk rely on this test.
template <typename T> bool isExactly(const DataContentBase& object)
{
    return typeid(object) == typeid(T);
}

// Walks one saved tool depth first, from actions to sources and brushes, then to procedural graphs
// and their tweaks, and gathers the keywords in a set. The two flags stay fixed for the walk and
// decide which source lists of brush and paint actions count.
class KeywordWalk
{
public:
    KeywordWalk(bool transparent, bool color)
        : transparent_(transparent)
        , color_(color)
    {
    }

    // Classes not named in a branch add nothing, and neither does a null graph or sub-stack.
    void action(const DataActionBase& action)
    {
        if (isExactly<DataActionBrushBase>(action) || isExactly<DataActionClone>(action)
            || isExactly<DataActionEraser>(action) || isExactly<DataActionSmudge>(action)) {
            brushAction(static_cast<const DataActionBrushBase&>(action));
        } else if (isExactly<DataActionPaintBase>(action) || isExactly<DataActionPaint>(action)
            || isExactly<DataActionPaintProj>(action)) {
            const auto& paint = static_cast<const DataActionPaintBase&>(action);
            // A paint action has the brush part as well, so that is walked first and the colour
            // sources are added on top.
            brushAction(paint);
            if (color_)
                sources(paint.sourceColor);
        } else if (isExactly<DataActionFill>(action)) {
            // Neither flag is asked here or for a filter's graph, so a fill inside a group counts
            // for a brush preset too.
            sources(static_cast<const DataActionFill&>(action).sources);
        } else if (isExactly<DataActionFilterProcedural>(action)) {
            if (const DataProcedural* graph = static_cast<const DataActionFilterProcedural&>(action).procedural.get())
                procedural(*graph);
        } else if (isExactly<DataActionGroup>(action)) {
            if (const DataStackActions* stack = static_cast<const DataActionGroup&>(action).subStack.get()) {
                // Groups recurse, so nested groups are walked to their full depth; "this->" is
                // needed because the parameter hides the method's name.
                for (const DataActionBase* item : stack->items)
                    this->action(*item);
            }
        }
    }

    // The set has no fixed order, so callers that compare lists have to sort them.
    QStringList keywords() const { return QStringList(keywords_.begin(), keywords_.end()); }

private:
    void brushAction(const DataActionBrushBase& action)
    {
        if (transparent_)
            sources(action.sourceTransparent);
        if (const DataBrush* brush = action.brush.get())
            this->brush(*brush);
    }

    void sources(const DataPointerArray<DataSourceBase>& list)
    {
        for (const DataSourceBase* element : list)
            source(*element);
    }

    void source(const DataSourceBase& source)
    {
        if (!isExactly<DataSourceProcedural>(source))
            return;
        if (const DataProcedural* graph = static_cast<const DataSourceProcedural&>(source).procedural.get())
            procedural(*graph);
    }

    void procedural(const DataProcedural& graph)
    {
        tweaks(graph.tweaks);
        // A graph's inputs can be procedural sources with graphs of their own, so this leads back
        // into source(): an outer graph without matching tweaks still yields the keyword of an
        // inner "$randomseed".
        for (const DataProceduralInputsSource* inputs : graph.sourcesInputs) {
            if (const DataSourceBase* input = inputs->source.get())
                source(*input);
        }
    }

    void brush(const DataBrush& brush)
    {
        // Only a physics emitter's tweaks are read, and they count whatever the two flags say.
        const DataEmitterBase* emitter = brush.stampsEmitter.get();
        if (!emitter || !isExactly<DataEmitterPhysics>(*emitter))
            return;
        const auto& physics = static_cast<const DataEmitterPhysics&>(*emitter);
        tweaks(physics.tweaksEmitter);
        tweaks(physics.tweaksReceiver);
    }

    void tweaks(const DataPointerArray<DataTweakBase>& list)
    {
        for (const DataTweakBase* tweak : list) {
            // Different identifiers can share a keyword: "$time" and "stampIndex" both give
            // "dynamicstroke", which the set keeps once. Other identifiers give no value and are
            // skipped.
            if (const std::optional<QString> keyword = inputTag(std::string_view(tweak->identifier.c_str())))
                keywords_.insert(*keyword);
        }
    }

    const bool transparent_;
    const bool color_;
    QSet<QString> keywords_;
};

} // namespace

void ResourcePresetDef::collectMetaData(const Object& root, const DataPresetInterface::MetaDataCallback& report)
{
    // Throws on a null handle or another class before the callback is reached.
    const DataToolPreset& data = toolPresetData(root);
    if (data.type != MaterialPreset && data.type != BrushPreset && data.type != ToolPreset)
        return;
    // The flags come out as (false, true) for type 1, (true, false) for type 2 and (true, true)
    // for type 4.
    KeywordWalk walk(data.type != MaterialPreset, data.type != BrushPreset);
    if (const DataActionBase* tool = data.preset.get())
        walk.action(*tool);
    report(MetaDataKeys::resourceKeywords(), QVariant(walk.keywords()));
}

} // namespace Qvx
