#pragma once

// The paint document classes list each class's saved members exactly once, as a field list macro
//
//     #define QVX_DATA_LEVELS_FIELDS_(F) F(Float3, inputMinimum, 0) ... F(DataLevelsClamp, clamp, 0)
//
// with F(type, name, flags) per member in declaration order (flags: FieldFlag_ResourceUrl or 0). The header
// expands the list into the member declarations and the source file into the reflection table, so members,
// their order and the table cannot drift apart. Kinds, nested classes and offsets follow from the declared
// types (data/src/DataReflection.h); copy, clone and assign come from the member types themselves.

#include "data/src/DataObjectModel.h"

#include <Eigen/Core>
#include <type_traits>

namespace Qvx {
namespace PaintData {
namespace Private {

// The zero of a member type. The class allocation already clears every object it makes, but objects on the
// stack or inside standard containers do not go through it; members start at zero there too. (The fixed-size
// vectors and matrices leave their components alone when default-constructed.)
template <typename T> T zeroValue()
{
    if constexpr (std::is_base_of_v<Eigen::MatrixBase<T>, T>) {
        return T::Zero();
    } else {
        return T {};
    }
}

} // namespace Private
} // namespace PaintData
} // namespace Qvx

#define QVX_PAINTDATA_MEMBER_(Type, name, flags) Type name = ::Qvx::PaintData::Private::zeroValue<Type>();
#define QVX_PAINTDATA_FIELD_(Type, name, flags) QVX_DATA_FIELD_FLAGS(name, flags)

// In the class body, after QVX_DATA_CLASS.
#define QVX_PAINTDATA_MEMBERS(FIELDS) FIELDS(QVX_PAINTDATA_MEMBER_)

// In the source file, in the class's namespace.
#define QVX_PAINTDATA_DESCRIPTOR(Class, Base, FIELDS) QVX_DATA_DESCRIPTOR(Class, Base, FIELDS(QVX_PAINTDATA_FIELD_))

// For a class that adds no member.
#define QVX_PAINTDATA_DESCRIPTOR_NO_FIELDS(Class, Base) QVX_DATA_DESCRIPTOR(Class, Base, )
