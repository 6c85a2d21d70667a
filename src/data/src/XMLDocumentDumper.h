#pragma once

#include "data/src/IDataVisitor.h"

#include <QString>
#include <memory>

namespace Qvx {

// Writes a document tree as indented XML for inspection by developers, to the given name followed by
// ".dump.xml": one line per object, struct and member, values on their own lines one level deeper. Walk it with
// Object::accept on the object to dump; the file is complete when the dumper is destroyed. Names and texts are
// escaped so that XML tools read the dump. A file that cannot be opened is logged and nothing is written.
class XMLDocumentDumper : public IDataVisitor
{
public:
    explicit XMLDocumentDumper(const QString& name);
    ~XMLDocumentDumper() override;

    QString fileName() const;
    bool isOpen() const;

    bool beginMember(const DataMemberType& member) override;
    void endMember(const DataMemberType& member) override;
    bool beginObject(const Object& object) override;
    void endObject(const Object& object) override;
    bool beginStruct(const Struct& value) override;
    void endStruct(const Struct& value) override;
    void visitByteArray(const PaintData::ByteArray& value) override;
    void visitWeakRef(const PaintData::DataWeakRefBase& value) override;
    void visitMatrix4(const PaintData::Matrix4& value) override;
    void visitMatrix3(const PaintData::Matrix3& value) override;
    void visitUInt64(uint64_t value) override;
    void visitUInt(uint32_t value) override;
    void visitBool(bool value) override;
    void visitEnum(const PaintData::EnumBase& value) override;
    void visitInt4(const PaintData::Int4& value) override;
    void visitInt3(const PaintData::Int3& value) override;
    void visitInt2(const PaintData::Int2& value) override;
    void visitInt(int32_t value) override;
    void visitFloat4(const PaintData::Float4& value) override;
    void visitFloat3(const PaintData::Float3& value) override;
    void visitFloat2(const PaintData::Float2& value) override;
    void visitFloat(float value) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> d;
};

} // namespace Qvx
