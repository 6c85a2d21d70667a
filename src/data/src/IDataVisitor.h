#pragma once

#include "data/src/DataType.h"

#include <cstdint>

namespace Qvx {

class DataMemberType;
class Object;
class Struct;

// A walker over a document tree. Object::accept and Struct::accept call begin/end around every object, struct
// and member, and Primitive::accept calls the one visit operation of the held kind. A begin that returns false
// skips the content but its end is still called. The visit operations keep this order (ByteArray first, Float
// last); every one does nothing unless overridden.
class IDataVisitor
{
public:
    virtual ~IDataVisitor() = default;

    virtual bool beginMember(const DataMemberType& /*member*/) { return true; }
    virtual void endMember(const DataMemberType& /*member*/) { }
    virtual bool beginObject(const Object& /*object*/) { return true; }
    virtual void endObject(const Object& /*object*/) { }
    virtual bool beginStruct(const Struct& /*value*/) { return true; }
    virtual void endStruct(const Struct& /*value*/) { }

    virtual void visitByteArray(const PaintData::ByteArray& /*value*/) { }
    virtual void visitWeakRef(const PaintData::DataWeakRefBase& /*value*/) { }
    virtual void visitMatrix4(const PaintData::Matrix4& /*value*/) { }
    virtual void visitMatrix3(const PaintData::Matrix3& /*value*/) { }
    virtual void visitUInt64(uint64_t /*value*/) { }
    virtual void visitUInt(uint32_t /*value*/) { }
    virtual void visitBool(bool /*value*/) { }
    virtual void visitEnum(const PaintData::EnumBase& /*value*/) { }
    virtual void visitInt4(const PaintData::Int4& /*value*/) { }
    virtual void visitInt3(const PaintData::Int3& /*value*/) { }
    virtual void visitInt2(const PaintData::Int2& /*value*/) { }
    virtual void visitInt(int32_t /*value*/) { }
    virtual void visitFloat4(const PaintData::Float4& /*value*/) { }
    virtual void visitFloat3(const PaintData::Float3& /*value*/) { }
    virtual void visitFloat2(const PaintData::Float2& /*value*/) { }
    virtual void visitFloat(float /*value*/) { }
};

} // namespace Qvx
