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
        // Steps index lists and maps of stored data: a fault of the data may surface as any standard
        // exception. Callers get one kind of "cannot load", naming where the lift stopped.
        try {
            step->update(tree, userData);
        } catch (const DataException&) {
            throw;
        } catch (const std::exception& error) {
            throw DataException("Migration step %1% (data version %1% to %2%) failed: %3%")
                .arg(v)
                .arg(v + 1)
                .arg(error.what());
        }
    }
    bool hookChanged = false;
    if (hook_) {
        try {
            hookChanged = hook_(tree);
        } catch (const DataException&) {
            throw;
        } catch (const std::exception& error) {
            throw DataException("The update after migration to data version %1% failed: %2%")
                .arg(version())
                .arg(error.what());
        }
    }
    return changed || hookChanged;
}

} // namespace Qvx
