#include "data/src/IDataSerializer.h"

#include "data/src/DataException.h"
#include "data/src/DynamicValue.h"

#include <string>

namespace Qvx {

IDataSerializer::IDataSerializer() = default;

IDataSerializer::~IDataSerializer()
{
    for (auto& step : steps_)
        step.reset();
    hook_ = nullptr;
}

IDataUpdater* IDataSerializer::addUpdater(IDataUpdater* step)
{
    return addUpdater(std::unique_ptr<IDataUpdater>(step));
}

IDataUpdater* IDataSerializer::addUpdater(std::unique_ptr<IDataUpdater> step)
{
    steps_.push_back(std::move(step));
    return steps_.back().get();
}

void IDataSerializer::setPostUpdateHook(PostUpdateHook hook)
{
    hook_ = std::move(hook);
}

bool IDataSerializer::updateData(DynamicValue& tree, uint64_t storedVersion, DataSerializerUserData* userData) const
{
    const bool changed = storedVersion != version();
    if (storedVersion > version())
        throw DataException("Data too recent for this software version");
    for (uint64_t v = storedVersion; v < version(); ++v) {
        IDataUpdater* step = nullptr;
        for (const auto& candidate : steps_) {
            if (candidate->sourceVersion() == v) {
                step = candidate.get();
                break;
            }
        }
        // Without the step the tree would be translated half-lifted: refuse instead.
        if (!step)
            throw DataException("No migration step from data version %1%").arg(v);
        step->update(tree, userData);
    }
    bool hookChanged = false;
    if (hook_)
        hookChanged = hook_(tree);
    return changed || hookChanged;
}

} // namespace Qvx
