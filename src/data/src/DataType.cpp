/*
 * Answers name and size queries on a DataType code from two constant tables, both indexed by the
 * code itself. A code outside 0..20 falls back to an empty name or size 0 before either table is
 * read.
 */
#include "data/src/DataType.h"

namespace Qvx::PaintData {

namespace {

const char* const kNames[DataTypeCount] = {
    "DataType_Void",
    "DataType_Float",
    "DataType_Float2",
    "DataType_Float3",
    "DataType_Float4",
    "DataType_Int",
    "DataType_Int2",
    "DataType_Int3",
    "DataType_Int4",
    "DataType_Enum",
    "DataType_Bool",
    "DataType_UInt",
    "DataType_UInt64",
    "DataType_Matrix3",
    "DataType_Matrix4",
    "DataType_WeakRef",
    "DataType_ByteArray",
    "DataType_Array",
    "DataType_Pointer",
    "DataType_PointerArray",
    "DataType_Struct",
};

// Same order as kNames, since the code is the index: code 13 gives 36, nine floats of 4 bytes.
const uint64_t kSizes[DataTypeCount] = {
    0,
    4,
    8,
    12,
    16,
    4,
    8,
    12,
    16,
    4,
    1,
    4,
    8,
    36,
    64,
    8,
    sizeof(ByteArray),
    0,
    0,
    0,
    0,
};

bool inRange(int32_t type)
{
    return type >= 0 && type < DataTypeCount;
}

} // namespace

const char* dataTypeName(int32_t type)
{
    return inRange(type) ? kNames[type] : "";
}

uint64_t dataTypeSize(int32_t type)
{
    return inRange(type) ? kSizes[type] : 0;
}

} // namespace Qvx::PaintData
