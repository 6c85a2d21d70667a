/*
 * Turns save-preset requests from the tool editor and the layer panel into calls on the shelf
 * agent, looked up again at each call so that no pointer to it is kept here. The install function
 * fills both panels' slots or empties them.
 */
#include "k7paint/src/AgentPresetShelves.h"

#include "resourcelayerspreset/src/ResourceLayersPreset.h"
#include "shelfagent/src/ShelfAgent_.h"
#include "smartmask/src/SmartMask.h"
#include "views/src/PanelFactories.h"

#include <memory>

namespace Qvx {

AbstractResource* AgentToolPresetShelf::createPreset(const Object& tool, int kind)
{
    ShelfAgent_* agent = ShelfAgent_::instance();
    return agent ? toResource(agent->createToolPreset(tool, static_cast<DataToolPresetType>(kind))) : nullptr;
}

AbstractResource* AgentLayerPresetShelf::savePreset(
    const Object& data, AbstractResource::Usage usage, const QString& name)
{
    ShelfAgent_* agent = ShelfAgent_::instance();
    if (!agent)
        return nullptr;
    switch (usage) {
    case AbstractResource::PRESET_LAYERS:
        return agent->createSmartMaterial(data, name);
    case AbstractResource::PRESET_MASK:
        return agent->createSmartMask(data, name);
    default:
        return nullptr;
    }
}

void installAgentPresetShelves(bool install)
{
    // Static because only its address is handed over; the layer shelf is shared instead, made anew
    // at each install and let go by assigning null.
    static AgentToolPresetShelf toolShelf;
    setPresetShelf(install ? &toolShelf : nullptr);
    PanelFactories::instance().layerPresetShelf = install ? std::make_shared<AgentLayerPresetShelf>() : nullptr;
}

} // namespace Qvx
