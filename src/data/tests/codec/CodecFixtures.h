#pragma once

// Reflected classes for the codec tests: every member kind, a derived class, two struct classes.

#include "data/src/DataContext.h"
#include "data/src/DataObjectModel.h"
#include "data/src/Object.h"
#include "data/src/Struct.h"

#include <QString>
#include <string>

namespace CodecFixture {

using namespace Qvx::PaintData;

class DataTweakBase : public DataObjectBase
{
public:
    QVX_DATA_CLASS(DataTweakBase)
    ByteArray identifier;
};

class DataTweakBool : public DataTweakBase
{
public:
    QVX_DATA_CLASS(DataTweakBool)
    bool value;
};

class CodecTile : public DataContentBase
{
public:
    QVX_DATA_CLASS(CodecTile)
    Int2 cell;
    float weight;
};

class CodecOtherTile : public DataContentBase
{
public:
    QVX_DATA_CLASS(CodecOtherTile)
    Int2 cell;
    float weight;
};

class CodecItem : public DataObjectBase
{
public:
    QVX_DATA_CLASS(CodecItem)
    ByteArray label;
    int32_t index;
    DataPointer<CodecItem> sub;
};

class CodecSpecialItem : public CodecItem
{
public:
    QVX_DATA_CLASS(CodecSpecialItem)
    float extra;
};

enum CodecMode : int32_t
{
    CodecMode_A = 0,
    CodecMode_Max = -1,
};

// Member names chosen so that byte order differs from declaration order ("Zeta" before "alpha").
class CodecDocument : public DataObjectBase
{
public:
    QVX_DATA_CLASS(CodecDocument)
    float alpha;
    Float2 f2;
    Float3 f3;
    Float4 f4;
    int32_t i1;
    Int2 i2;
    Int3 i3;
    Int4 i4;
    CodecMode mode;
    bool flag;
    uint32_t u32;
    uint64_t u64;
    Matrix3 m3;
    Matrix4 m4;
    DataWeakRef<CodecItem> link;
    ByteArray name;
    DataPointer<CodecItem> child;
    DataPointerArray<CodecItem> items;
    DataArray<CodecTile> tiles;
    CodecTile Zeta;
};

// Registers the classes once.
void registerClasses();

// A document with every member kind set: child and items filled, tiles, weak link to items[1].
Qvx::Object makeDocument(Qvx::DataContext& context, int itemCount = 3);

// Bytes written by the binary encoder for `value` at `dataVersion`.
std::string encode(const Qvx::Object& object, uint32_t dataVersion);

// A fresh folder for one test.
QString tempFolder(const char* name);

} // namespace CodecFixture
