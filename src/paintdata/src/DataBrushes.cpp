/*
 * Defines the descriptors of the brush and its emitters, from the same field lists that declare
 * the members in the header.
 */
#include "paintdata/src/DataBrushes.h"

namespace Qvx {
namespace PaintData {

QVX_PAINTDATA_DESCRIPTOR(DataBrush, DataObjectBase, QVX_DATA_BRUSH_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(DataEmitterBase, DataObjectBase)
QVX_PAINTDATA_DESCRIPTOR(DataEmitterStroke, DataEmitterBase, QVX_DATA_EMITTER_STROKE_FIELDS_)
QVX_PAINTDATA_DESCRIPTOR(DataEmitterPhysics, DataEmitterBase, QVX_DATA_EMITTER_PHYSICS_FIELDS_)

} // namespace PaintData
} // namespace Qvx
