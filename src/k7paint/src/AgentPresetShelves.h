#pragma once

#include "painteditor/src/ActionEditor.h"
#include "views/src/ILayerPresetShelf.h"

namespace Qvx {

// The edited action's preset menu writes through the shelf agent: a tool, brush or material preset of the tool
// in the default shelf. Null while no agent lives. Main thread.
class AgentToolPresetShelf : public IPresetShelf
{
public:
    AbstractResource* createPreset(const Object& tool, int kind) override;
};

// The layer stack panel's "Create smart material" and "Create smart mask" write through the shelf agent. Null
// for any other usage or while no agent lives. Main thread.
class AgentLayerPresetShelf : public ILayerPresetShelf
{
public:
    AbstractResource* savePreset(const Object& data, AbstractResource::Usage usage, const QString& name) override;
};

// Installs both while the agent lives; false uninstalls.
void installAgentPresetShelves(bool install);

} // namespace Qvx
