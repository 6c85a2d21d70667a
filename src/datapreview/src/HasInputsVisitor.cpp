/*
 * Sets `found` when the walk meets procedural inputs; nothing here clears it, so use a fresh
 * visitor for each walk.
 */
#include "datapreview/src/HasInputsVisitor.h"

#include "data/src/Object.h"
#include "paintdata/src/DataSources.h"

namespace Qvx {

bool HasInputsVisitor::beginObject(const Object& object)
{
    if (object.is<PaintData::DataProceduralInputsSource>()) {
        found = true;
        return false;
    }
    return true;
}

} // namespace Qvx
