/*
 * Puts a batch of change records in object order, then base-to-derived field order, and removes
 * the repeats.
 */
#include "paintengine/src/core/EngineChangeSet.h"

#include "data/src/ClassDescriptor.h"

#include <algorithm>

namespace Qvx::PaintEngine {

int64_t reflectionPosition(const PaintData::ClassDescriptor* descriptor, int32_t field)
{
    int64_t before = 0;
    // Starts at the base, not at the class itself: with bases of 3 and 4 fields, field 2 lands at
    // 3 + 4 + 2 = 9.
    for (const PaintData::ClassDescriptor* d = descriptor ? descriptor->base : nullptr; d; d = d->base)
        before += d->fieldCount;
    return before + field;
}

void sortChangeBatch(EngineChangeBatch& batch)
{
    std::stable_sort(batch.begin(), batch.end(), [](const EngineChangeRecord& a, const EngineChangeRecord& b) {
        if (a.objectUid != b.objectUid)
            return a.objectUid < b.objectUid;
        return reflectionPosition(a.descriptor, a.field) < reflectionPosition(b.descriptor, b.field);
    });
    batch.erase(std::unique(batch.begin(), batch.end()), batch.end());
}

} // namespace Qvx::PaintEngine
