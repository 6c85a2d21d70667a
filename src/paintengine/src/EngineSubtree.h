#pragma once

// Walks over an engine object and everything below it: depth first, each object before its children, children
// in the order of their parent's children map (ascending tree keys). Engine thread only.

#include "paintengine/src/EngineObjectBase.h"

namespace Qvx::PaintEngine {

template <typename F> void visitSubtree(EngineObjectBase& object, F&& f)
{
    f(object);
    for (const auto& child : object.children())
        visitSubtree(*child.second, f);
}

} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine {

// The nearest object of kind T on the owner chain starting at `object`, or null.
template <typename T> T* nearestOwner(EngineObjectBase* object)
{
    for (EngineObjectBase* o = object; o; o = o->parent()) {
        if (auto* found = dynamic_cast<T*>(o))
            return found;
    }
    return nullptr;
}

} // namespace Qvx::PaintEngine
