/*
 * Builds the descriptors of the shared value classes from the same field lists that declare their
 * members, so a field is added in one place.
 */
#include "paintdata/src/DataSharedValues.h"

namespace Qvx {
namespace PaintData {

QVX_PAINTDATA_DESCRIPTOR(DataColor, DataContentBase, QVX_DATA_COLOR_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataInt2Box, DataContentBase, QVX_DATA_INT2_BOX_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataBlending, DataContentBase, QVX_DATA_BLENDING_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataBitmap, DataObjectBase, QVX_DATA_BITMAP_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataLevels, DataObjectBase, QVX_DATA_LEVELS_FIELDS_)

} // namespace PaintData
} // namespace Qvx
