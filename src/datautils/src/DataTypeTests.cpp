/*
 * Tells document objects apart by their class descriptors, one test accepting derived classes.
 */
#include "datautils/src/DataTypeTests.h"

#include "paintdata/src/DataActions.h"

namespace Qvx {

bool isStackActions(const Object& object)
{
    // Validity comes first, before type() is dereferenced.
    return object.isValid() && object.type()->inherits(PaintData::DataStackActions::staticDescriptor()->name);
}

bool isActionGroup(const Object& object)
{
    return object.is<PaintData::DataActionGroup>();
}

} // namespace Qvx
