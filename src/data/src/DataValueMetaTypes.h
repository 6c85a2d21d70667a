#pragma once

// The member value types as Qt meta types, under their full names, so that variants, generic editors and queued
// signals carry them (for example colorChanged(Qvx::PaintData::Float3)).

#include "data/src/DataType.h"

#include <QMetaType>

Q_DECLARE_METATYPE(Qvx::PaintData::Float2)
Q_DECLARE_METATYPE(Qvx::PaintData::Float3)
Q_DECLARE_METATYPE(Qvx::PaintData::Float4)
Q_DECLARE_METATYPE(Qvx::PaintData::Int2)
Q_DECLARE_METATYPE(Qvx::PaintData::Int3)
Q_DECLARE_METATYPE(Qvx::PaintData::Int4)
Q_DECLARE_METATYPE(Qvx::PaintData::Matrix3)
Q_DECLARE_METATYPE(Qvx::PaintData::Matrix4)
Q_DECLARE_METATYPE(Qvx::PaintData::ByteArray)
Q_DECLARE_METATYPE(Qvx::PaintData::EnumBase)
Q_DECLARE_METATYPE(Qvx::PaintData::DataWeakRefBase)

namespace Qvx {

// Registers the types above by name; once per process, any number of calls.
void registerDataValueMetaTypes();

} // namespace Qvx
