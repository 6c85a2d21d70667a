/*
 * Gathers the channel mask by walking down the object tree: layer groups lead to layers, layers to
 * actions, actions to sources, and sources to the inputs of their procedural, which are sources
 * again. Each step ORs into the one mask passed by reference, so bits are added but never cleared
 * and the order of the walk does not change the result. A null object ends its branch quietly.
 */
#include "previewengines/src/LayerSourceChannelTypes.h"

#include <set>
#include <string>

namespace Qvx {

namespace {

bool isOneOf(const std::string& name, const std::set<std::string>& names)
{
    return names.count(name) != 0;
}

void arraySources(const Object& holder, const char* member, uint32_t& channelTypes)
{
    // Null elements need no test here, as sourceChannelTypes returns at once for them.
    for (size_t i = 0; i < holder.arraySize(member); ++i)
        sourceChannelTypes(holder.getObjectAt(member, int32_t(i)), channelTypes);
}

// The sources bound to the procedural's inputs.
void proceduralInputs(const Object& procedural, uint32_t& channelTypes)
{
    if (procedural.isNull())
        return;
    for (size_t i = 0; i < procedural.arraySize("sourcesInputs"); ++i) {
        const Object input = procedural.getObjectAt("sourcesInputs", int32_t(i));
        if (!input.isNull())
            sourceChannelTypes(input.getObject("source"), channelTypes);
    }
}

void brushSources(const Object& action, uint32_t& channelTypes)
{
    // What shapes the brush counts too: its transparency sources and its stencil may carry channel
    // types of their own.
    arraySources(action, "sourceTransparent", channelTypes);
    sourceChannelTypes(action.getObject("sourceStencil"), channelTypes);
}

void actionSourceChannelTypes(const Object& action, uint32_t& channelTypes)
{
    if (action.isNull())
        return;
    // Classes are matched by exact type name, and one that is not listed adds nothing. A new
    // action class that holds sources therefore needs a branch here.
    const std::string name = action.typeName();
    if (isOneOf(name, { "DataActionPaint", "DataActionPaintBase", "DataActionPaintProj" })) {
        brushSources(action, channelTypes);
        arraySources(action, "sourceColor", channelTypes);
    } else if (isOneOf(name, { "DataActionSmudge", "DataActionEraser", "DataActionClone", "DataActionBrushBase" })) {
        brushSources(action, channelTypes);
    } else if (name == "DataActionFill") {
        arraySources(action, "sources", channelTypes);
    } else if (name == "DataActionGroup") {
        // Recurses through the public function, so groups nested in groups are followed to the
        // end.
        actionsSourceChannelTypes(action.getObject("subStack"), channelTypes);
    } else if (name == "DataActionFilterProcedural") {
        proceduralInputs(action.getObject("procedural"), channelTypes);
    }
}

} // namespace

void sourceChannelTypes(const Object& source, uint32_t& channelTypes)
{
    if (source.isNull())
        return;
    // The source's own channels come first, then those of its inputs: a procedural source with 0x1
    // and an input source with 0x4 give 0x5.
    channelTypes |= source.getIntegerMember("channelTypes");
    if (source.typeName() == "DataSourceProcedural")
        proceduralInputs(source.getObject("procedural"), channelTypes);
}

void actionsSourceChannelTypes(const Object& actions, uint32_t& channelTypes)
{
    if (actions.isNull())
        return;
    for (size_t i = 0; i < actions.arraySize("items"); ++i)
        actionSourceChannelTypes(actions.getObjectAt("items", int32_t(i)), channelTypes);
}

void layerSourceChannelTypes(const Object& layer, uint32_t& channelTypes)
{
    if (layer.isNull())
        return;
    const std::string name = layer.typeName();
    if (name == "DataLayerGroup") {
        const Object subStack = layer.getObject("subStack");
        if (subStack.isNull())
            return;
        // A group has no channels of its own; it adds what its child layers add.
        for (size_t i = 0; i < subStack.arraySize("items"); ++i)
            layerSourceChannelTypes(subStack.getObjectAt("items", int32_t(i)), channelTypes);
    } else if (name == "DataLayerColor" || name == "DataLayerPaintBase") {
        // The mask's actions never paint channels.
        actionsSourceChannelTypes(layer.getObject("actions"), channelTypes);
    }
}

} // namespace Qvx
