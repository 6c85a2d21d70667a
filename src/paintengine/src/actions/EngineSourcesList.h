#pragma once

// The sources side of an action that keeps its sources in one list in document order (the fill): the list's
// mirrors answer the container's queries, and a change reported through the container goes to the action's
// own pushChange unchanged.

#include "paintengine/src/mirrors/EngineChildSync.h"
#include "paintengine/src/mirrors/EngineSourceBase.h"
#include "paintengine/src/mirrors/EngineSourcesContainer.h"

namespace Qvx::PaintEngine {

class EngineSourcesList : public EngineSourcesContainer
{
public:
    // The action's list, kept in document order by syncChildList.
    explicit EngineSourcesList(const EngineChildList<EngineSourceBase>& sources)
        : sources_(sources)
    {
    }

    std::size_t sourceCount() const override { return sources_.size(); }
    EngineSourceBase* sourceAt(std::size_t index) const override { return sources_[index].get(); }

private:
    const EngineChildList<EngineSourceBase>& sources_;
};

} // namespace Qvx::PaintEngine
