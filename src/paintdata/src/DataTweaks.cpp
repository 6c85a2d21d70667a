/*
 * Builds the tweak descriptors: the base from its field list, the typed ones by expanding the
 * header's table, where each row also declares the class.
 */
#include "paintdata/src/DataTweaks.h"

namespace Qvx {
namespace PaintData {

QVX_PAINTDATA_DESCRIPTOR(DataTweakBase, DataObjectBase, QVX_DATA_TWEAK_BASE_FIELDS_)

#define QVX_DATA_TWEAK_DESCRIPTOR_(Class, Type, flags)                                                                 \
    QVX_DATA_DESCRIPTOR(Class, DataTweakBase, QVX_DATA_FIELD_FLAGS(value, flags))

QVX_DATA_TWEAKS_(QVX_DATA_TWEAK_DESCRIPTOR_)

} // namespace PaintData
} // namespace Qvx
