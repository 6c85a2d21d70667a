/*
 * Registers the member value types with Qt under the fully qualified names that signal signatures
 * use. Most of them are aliases, so the name has to be passed as text: Float3 is an Eigen matrix
 * and ByteArray a std::string.
 */
#include "data/src/DataValueMetaTypes.h"

namespace Qvx {

void registerDataValueMetaTypes()
{
    // Initialising a local static runs the lambda once, even when several threads arrive together.
    static const bool registered = [] {
        qRegisterMetaType<PaintData::Float2>("Qvx::PaintData::Float2");
        qRegisterMetaType<PaintData::Float3>("Qvx::PaintData::Float3");
        qRegisterMetaType<PaintData::Float4>("Qvx::PaintData::Float4");
        qRegisterMetaType<PaintData::Int2>("Qvx::PaintData::Int2");
        qRegisterMetaType<PaintData::Int3>("Qvx::PaintData::Int3");
        qRegisterMetaType<PaintData::Int4>("Qvx::PaintData::Int4");
        qRegisterMetaType<PaintData::Matrix3>("Qvx::PaintData::Matrix3");
        qRegisterMetaType<PaintData::Matrix4>("Qvx::PaintData::Matrix4");
        qRegisterMetaType<PaintData::ByteArray>("Qvx::PaintData::ByteArray");
        qRegisterMetaType<PaintData::EnumBase>("Qvx::PaintData::EnumBase");
        qRegisterMetaType<PaintData::DataWeakRefBase>("Qvx::PaintData::DataWeakRefBase");
        return true;
    }();
    (void)registered;
}

} // namespace Qvx
