/*
 * Builds the descriptors of the stroke and its two key types from the header's field lists.
 */
#include "paintdata/src/DataStrokes.h"

namespace Qvx {
namespace PaintData {

QVX_PAINTDATA_DESCRIPTOR(DataStrokeKey, DataContentBase, QVX_DATA_STROKE_KEY_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataTimelineKey, DataContentBase, QVX_DATA_TIMELINE_KEY_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataStroke, DataObjectBase, QVX_DATA_STROKE_FIELDS_)

} // namespace PaintData
} // namespace Qvx
