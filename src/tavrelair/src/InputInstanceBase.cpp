/*
 * Ties an input's value to its description and graph instance, and passes changes on to the
 * outputs.
 */
#include "tavrelair/src/InputInstanceBase.h"

#include "tavrelair/src/InputDescBase.h"
#include "tavrelair/src/OutputInvalidation.h"

namespace TavrelAir {

// The description is read here and must not be null; without a graph instance, postModification
// does nothing.
InputInstanceBase::InputInstanceBase(const InputDescBase* description, OutputInvalidation* graphInstance)
    : desc(description)
    , parentGraph(graphInstance)
    , suppressHint(description->isSystem)
{
}

InputInstanceBase::~InputInstanceBase() = default;

void InputInstanceBase::postModification()
{
    if (!parentGraph)
        return;
    for (std::uint32_t uid : desc->alteredOutputUids)
        parentGraph->flagOutputDirty(uid);
}

} // namespace TavrelAir
