/*
 * Pairs each enabled vertex attribute array with an entry in locations_, which disableAll walks to
 * switch the arrays off again.
 */
#include "baking/src/VertexAttributeSet.h"

#include "oglutils/src/OglInclude.h"

#include <algorithm>

namespace Qvx::Baking {

VertexAttributeSet::~VertexAttributeSet()
{
    disableAll();
}

void VertexAttributeSet::enable(std::uint32_t location)
{
    glEnableVertexAttribArray(location);
    locations_.push_back(location);
}

void VertexAttributeSet::disable(std::uint32_t location)
{
    glDisableVertexAttribArray(location);
    // A location enabled twice has two entries; the one left makes disableAll disable it again,
    // which GL accepts.
    const auto found = std::find(locations_.begin(), locations_.end(), location);
    if (found != locations_.end())
        locations_.erase(found);
}

void VertexAttributeSet::disableAll()
{
    for (std::uint32_t location : locations_)
        glDisableVertexAttribArray(location);
    locations_.clear();
}

} // namespace Qvx::Baking
