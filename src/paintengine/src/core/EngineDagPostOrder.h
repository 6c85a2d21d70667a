#pragma once

// The depth-first post-order that the graph walks share: an explicit stack of frames over one shared neighbour
// vector, so long chains never deepen the call stack. An item on the stack is skipped when reached again, so a
// cycle cannot loop. Engine thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qvx::PaintEngine {

class EngineDagNodeBase;

namespace detail {

// One item on the walk's stack with its unvisited neighbours [start, end) in the shared vector.
struct PostOrderFrame
{
    void* item;
    std::size_t start;
    std::size_t end;
};

// Visits `seed` and everything reachable from it whose mark is -1, each item after all its neighbours.
// `Adapter` reads and writes an item's mark (-2 while on the stack, then `next`, counting up), appends its
// neighbours (nodes, or whatever the adapter keeps), maps a neighbour to its item and is told when an item is
// finished.
template <typename Item, typename Adapter, typename Neighbour = EngineDagNodeBase>
void postOrder(
    Item* seed, std::vector<PostOrderFrame>& stack, std::vector<Neighbour*>& neighbours, int64_t& next, Adapter& a)
{
    auto push = [&](Item* item) {
        a.setMark(*item, -2);
        const std::size_t start = neighbours.size();
        a.appendNeighbours(*item, neighbours);
        stack.push_back(PostOrderFrame { item, start, neighbours.size() });
    };
    if (a.mark(*seed) != -1) {
        return;
    }
    push(seed);
    while (!stack.empty()) {
        PostOrderFrame& top = stack.back();
        if (top.start == top.end) {
            Item* item = static_cast<Item*>(top.item);
            neighbours.resize(top.start);
            stack.pop_back();
            a.setMark(*item, next++);
            a.finish(*item);
            continue;
        }
        --top.end;
        Item* neighbour = a.itemOf(*neighbours[top.end]);
        if (a.mark(*neighbour) == -1) {
            push(neighbour); // may reallocate the stack: `top` is not used after this
        }
    }
}

} // namespace detail
} // namespace Qvx::PaintEngine
