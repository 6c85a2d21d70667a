/*
 * Defines the reflection descriptor of DataObjectBase, with uid as its field.
 */
#include "data/src/DataObjectBase.h"

namespace Qvx::PaintData {

QVX_DATA_DESCRIPTOR(DataObjectBase, DataContentBase, QVX_DATA_FIELD(uid))

} // namespace Qvx::PaintData
