#pragma once

// Walks over an engine object and everything below it: depth first, each object before its children, children
// in the order of their parent's children map (ascending tree keys). Engine thread only.

#include "paintengine/src/core/EngineObjectBase.h"

#include <utility>
#include <vector>

namespace Qvx::PaintEngine {

// On an explicit stack of child ranges, so a long chain of nested objects cannot overflow the thread's stack.
template <typename F> void visitSubtree(EngineObjectBase& object, F&& f)
{
    using Range = std::pair<EngineObjectBase::Children::const_iterator, EngineObjectBase::Children::const_iterator>;
    f(object);
    std::vector<Range> stack;
    stack.emplace_back(object.children().begin(), object.children().end());
    while (!stack.empty()) {
        Range& top = stack.back();
        if (top.first == top.second) {
            stack.pop_back();
            continue;
        }
        EngineObjectBase& child = *top.first->second;
        ++top.first;
        f(child);
        stack.emplace_back(child.children().begin(), child.children().end());
    }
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
