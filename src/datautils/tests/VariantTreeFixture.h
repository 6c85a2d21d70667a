#pragma once

// One reflected class holding a member of every value kind, a single child and struct, and arrays of both, for
// the variant walks in both directions. "bytes" and the struct's "label" are resource-URL members.

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/DataTypeRegistry.h"

#include <QVariant>
#include <string>

namespace VariantTreeTest {

using namespace Qvx::PaintData;

enum VtMode : int32_t
{
    VtMode_A = 0,
    VtMode_B = 1,
    VtMode_C = 3,
};

class VtStruct : public DataContentBase
{
public:
    QVX_DATA_CLASS(VtStruct)
    float value;
    Int2 cell;
    ByteArray label;
};

class VtChild : public DataObjectBase
{
public:
    QVX_DATA_CLASS(VtChild)
    int32_t count;
    ByteArray identifier;
    ByteArray name;
};

// A layer-like object whose label is no text, declared a resource URL all the same.
class VtFloatLabel : public DataObjectBase
{
public:
    QVX_DATA_CLASS(VtFloatLabel)
    float label;
};

class VtAll : public DataObjectBase
{
public:
    QVX_DATA_CLASS(VtAll)
    bool b;
    ByteArray bytes;
    DataPointer<VtChild> child;
    DataPointerArray<VtChild> children;
    VtMode e;
    VtStruct embedded;
    float f;
    Float2 f2;
    Float3 f3;
    Float4 f4;
    int32_t i;
    Int2 i2;
    Int3 i3;
    Int4 i4;
    DataArray<VtStruct> items;
    Matrix3 m3;
    Matrix4 m4;
    DataWeakRef<VtChild> ref;
    uint32_t u;
    uint64_t u64;
};

void registerVariantTreeClasses();

// A document whose root is a VtAll with a child, an embedded struct and empty arrays.
struct VariantDocument
{
    VariantDocument();
    Qvx::Object appendChild(int count, const std::string& name);
    Qvx::Struct appendItem(float value);

    Qvx::DataContext context;
    Qvx::Object root;
};

} // namespace VariantTreeTest
