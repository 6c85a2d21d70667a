/*
 * Supplies the do-nothing defaults, so a host class that overrides nothing simply leaves computed
 * results waiting in their tokens.
 */
#include "tavrelair/src/RenderCallbacks.h"

namespace TavrelAir {

RenderCallbacks::~RenderCallbacks() = default;

void RenderCallbacks::outputComputed(std::uint32_t, std::uint64_t, GraphInstance*, OutputInstance*) { }

bool RenderCallbacks::runRenderProcess(ProcessFunction, void*)
{
    return false;
}

void RenderCallbacks::prepareEngineContext(std::uint32_t, void*) { }

} // namespace TavrelAir
