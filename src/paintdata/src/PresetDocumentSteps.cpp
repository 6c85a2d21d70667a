// The chains of the smart-material and smart-mask documents: sixteen versions each in which only the embedded
// paint data changed (its own chain lifts it), so every step leaves the document as it is.

#include "data/src/DynamicValue.h"
#include "paintdata/src/DataLayersLibrarySerializer.h"
#include "paintdata/src/DataSmartMaskSerializer.h"

namespace Qvx {

// Declares and defines step N of a chain, Qvx::_<Serializer>_N, whose update changes nothing.
#define QVX_NO_OP_STEP_CLASS_(SERIALIZER, N)                                                                           \
    class _##SERIALIZER##_##N final : public IDataUpdater                                                              \
    {                                                                                                                  \
    public:                                                                                                            \
        void update(DynamicValue&, DataSerializerUserData*) override { }                                               \
        uint32_t sourceVersion() const override { return N; }                                                          \
    };

// Applies the macro M to the serializer and each number from 0 to 15. The numbers must be plain
// literals, since M pastes them into class and variable names. The smart-mask registrations
// further down are written out by hand and do not use this list, so a step added here also needs a
// line there.
#define QVX_SIXTEEN_(M, SERIALIZER)                                                                                    \
    M(SERIALIZER, 0)                                                                                                   \
    M(SERIALIZER, 1)                                                                                                   \
    M(SERIALIZER, 2)                                                                                                   \
    M(SERIALIZER, 3)                                                                                                   \
    M(SERIALIZER, 4)                                                                                                   \
    M(SERIALIZER, 5)                                                                                                   \
    M(SERIALIZER, 6)                                                                                                   \
    M(SERIALIZER, 7)                                                                                                   \
    M(SERIALIZER, 8)                                                                                                   \
    M(SERIALIZER, 9)                                                                                                   \
    M(SERIALIZER, 10)                                                                                                  \
    M(SERIALIZER, 11)                                                                                                  \
    M(SERIALIZER, 12)                                                                                                  \
    M(SERIALIZER, 13)                                                                                                  \
    M(SERIALIZER, 14)                                                                                                  \
    M(SERIALIZER, 15)

// Defines sixteen classes, _DataLayersLibrarySerializer_0 to _DataLayersLibrarySerializer_15, each
// returning its own number as source version. They must stand before the registrations, which name
// them as template arguments. No semicolon follows because each class definition brings its own.
QVX_SIXTEEN_(QVX_NO_OP_STEP_CLASS_, DataLayersLibrarySerializer)
QVX_SIXTEEN_(QVX_NO_OP_STEP_CLASS_, DataSmartMaskSerializer)

namespace PaintData {
// A non-const variable at namespace scope has external linkage, so another unit can refer to it.
// Such a reference makes the linker take this object file out of a static library, and the
// registrations below come with it; they sit in an unnamed namespace and cannot be referred to
// from elsewhere.
int layersLibraryStepsLink = 1;
// Both chains share this object file, so a reference to either variable brings in the
// registrations of both.
int smartMaskStepsLink = 1;
} // namespace PaintData

namespace {

// Defines one constant per step, such as DataSmartMaskSerializerRegistration10, whose constructor
// receives the serializer's instance. Within this unit the constants are initialised in the order
// they are written, before any code can count on the chain being complete. A number repeated for
// one serializer fails to compile as a redefinition, but a number left out compiles and leaves
// that step unregistered.
#define QVX_REGISTER_STEP_(SERIALIZER, N)                                                                              \
    const DataUpdaterRegistration<_##SERIALIZER##_##N> SERIALIZER##Registration##N(SERIALIZER::instance());

// Smart-material steps register in step order.
QVX_SIXTEEN_(QVX_REGISTER_STEP_, DataLayersLibrarySerializer)

// Smart-mask steps register in the order their units were historically initialised; the chain looks each step
// up by its version, so the order changes nothing.
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 0)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 10)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 11)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 12)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 13)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 14)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 15)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 1)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 2)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 3)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 4)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 5)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 6)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 7)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 8)
QVX_REGISTER_STEP_(DataSmartMaskSerializer, 9)

} // namespace

} // namespace Qvx
