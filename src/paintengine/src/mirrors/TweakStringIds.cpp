/*
 * Numbers texts in order of first request, through one table shared by the whole process.
 */
#include "paintengine/src/mirrors/TweakStringIds.h"

#include <mutex>
#include <unordered_map>

namespace Qvx::PaintEngine {

uint64_t tweakStringId(const std::string& text)
{
    static std::mutex lock;
    static std::unordered_map<std::string, uint64_t> ids;
    std::lock_guard<std::mutex> guard(lock);
    const auto found = ids.find(text);
    if (found != ids.end())
        return found->second;
    // Entries are never erased, so size plus one is unused: the third distinct text gets 3.
    const uint64_t id = uint64_t(ids.size()) + 1;
    ids.emplace(text, id);
    return id;
}

} // namespace Qvx::PaintEngine
