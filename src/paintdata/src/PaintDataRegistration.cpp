/*
 * Expands the two class lists into one registry call per class, so classes register in the order
 * the lists give.
 */
#include "paintdata/src/PaintDataRegistration.h"

#include "paintdata/src/PaintDataClasses.h"

namespace Qvx {
namespace PaintData {

#define QVX_PAINTDATA_REGISTER_(Class) DataTypeRegistry::registerClass<Class>();

void registerPaintDataClasses()
{
    QVX_PAINTDATA_CLASSES_(QVX_PAINTDATA_REGISTER_)
}

void registerPaintPresetClasses()
{
    QVX_PAINTDATA_PRESET_CLASSES_(QVX_PAINTDATA_REGISTER_)
}

} // namespace PaintData
} // namespace Qvx
