#pragma once

// Small reflected classes holding every member kind, written the way document classes are written.

#include "data/src/DataObjectModel.h"

namespace Fixture {

using namespace Qvx::PaintData;

enum FixMode : int32_t
{
    FixMode_A = 0,
    FixMode_B = 1,
};

class FixStruct : public DataContentBase
{
public:
    QVX_DATA_CLASS(FixStruct)
    float value;
    Int2 cell;
    ByteArray label;
};

class FixChild : public DataObjectBase
{
public:
    QVX_DATA_CLASS(FixChild)
    int32_t count;
    ByteArray name;
};

class FixChildDerived : public FixChild
{
public:
    QVX_DATA_CLASS(FixChildDerived)
    bool flag;
};

// Redeclares its base's "count": the derived entry wins.
class FixRedeclare : public FixChild
{
public:
    QVX_DATA_CLASS(FixRedeclare)
    uint32_t count;
};

// A struct that owns an object: arrays of it can reach objects.
class FixOwningStruct : public DataContentBase
{
public:
    QVX_DATA_CLASS(FixOwningStruct)
    DataPointer<FixChild> owned;
    DataWeakRef<FixChild> link;
};

class FixObject : public DataObjectBase
{
public:
    QVX_DATA_CLASS(FixObject)
    float opacity;
    Float4 color;
    Matrix4 transform;
    FixMode mode;
    DataWeakRef<FixObject> link;
    ByteArray url;
    DataPointer<FixChild> child;
    DataPointerArray<FixChild> children;
    FixStruct embedded;
    DataArray<FixStruct> items;
    DataArray<FixOwningStruct> owningItems;
};

// A class graph with a cycle: a node nests itself and, through FixLoop, itself again.
class FixLoop;
class FixNode : public DataObjectBase
{
public:
    QVX_DATA_CLASS(FixNode)
    DataPointerArray<FixNode> nodes;
    DataPointer<FixLoop> loop;
};

class FixLoop : public DataObjectBase
{
public:
    QVX_DATA_CLASS(FixLoop)
    DataWeakRef<FixNode> back;
    DataPointer<FixNode> inner;
};

// Registers every fixture class once.
void registerFixtures();

} // namespace Fixture
