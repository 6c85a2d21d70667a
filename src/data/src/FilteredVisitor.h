#pragma once

#include "data/src/IDataVisitor.h"

#include <QRegExp>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <memory>

namespace Qvx {

// A visitor that skips the members whose path matches one of its patterns. The path of a member is built from
// the member names from the root: "/uid" for a member of the root, "/materials/uid" for a member of an object
// held in "materials"; array elements add no level. A skipped member's value is not walked and no hook hears of
// it. Derived visitors override the filtered hooks, which receive everything that is not skipped.
//
// Pattern syntax 0 is a case-insensitive QRegularExpression that may match anywhere in the path; any other value
// is a case-sensitive QRegExp of that pattern syntax (1 Wildcard, as in "*/uid"; 2 FixedString; 3 RegExp2;
// 4 WildcardUnix; 5 W3CXmlSchema11) that must match the whole path.
class FilteredVisitor : public IDataVisitor
{
public:
    struct Pattern
    {
        int syntax = 0;
        QRegExp regExp;
        QRegularExpression regularExpression;
    };

    FilteredVisitor(const QStringList& patterns, int syntax);
    ~FilteredVisitor() override;

    QString currentPath() const;

    bool beginMember(const DataMemberType& member) final;
    void endMember(const DataMemberType& member) final;
    bool beginObject(const Object& object) final { return filteredBeginObject(object); }
    void endObject(const Object& object) final { filteredEndObject(object); }
    bool beginStruct(const Struct& value) final { return filteredBeginStruct(value); }
    void endStruct(const Struct& value) final { filteredEndStruct(value); }
    void visitByteArray(const PaintData::ByteArray& v) final { filteredVisitByteArray(v); }
    void visitWeakRef(const PaintData::DataWeakRefBase& v) final { filteredVisitWeakRef(v); }
    void visitMatrix4(const PaintData::Matrix4& v) final { filteredVisitMatrix4(v); }
    void visitMatrix3(const PaintData::Matrix3& v) final { filteredVisitMatrix3(v); }
    void visitUInt64(uint64_t v) final { filteredVisitUInt64(v); }
    void visitUInt(uint32_t v) final { filteredVisitUInt(v); }
    void visitBool(bool v) final { filteredVisitBool(v); }
    void visitEnum(const PaintData::EnumBase& v) final { filteredVisitEnum(v); }
    void visitInt4(const PaintData::Int4& v) final { filteredVisitInt4(v); }
    void visitInt3(const PaintData::Int3& v) final { filteredVisitInt3(v); }
    void visitInt2(const PaintData::Int2& v) final { filteredVisitInt2(v); }
    void visitInt(int32_t v) final { filteredVisitInt(v); }
    void visitFloat4(const PaintData::Float4& v) final { filteredVisitFloat4(v); }
    void visitFloat3(const PaintData::Float3& v) final { filteredVisitFloat3(v); }
    void visitFloat2(const PaintData::Float2& v) final { filteredVisitFloat2(v); }
    void visitFloat(float v) final { filteredVisitFloat(v); }

protected:
    virtual bool filteredBeginMember(const DataMemberType& /*member*/) { return true; }
    virtual void filteredEndMember(const DataMemberType& /*member*/) { }
    virtual bool filteredBeginObject(const Object& /*object*/) { return true; }
    virtual void filteredEndObject(const Object& /*object*/) { }
    virtual bool filteredBeginStruct(const Struct& /*value*/) { return true; }
    virtual void filteredEndStruct(const Struct& /*value*/) { }
    virtual void filteredVisitByteArray(const PaintData::ByteArray& /*value*/) { }
    virtual void filteredVisitWeakRef(const PaintData::DataWeakRefBase& /*value*/) { }
    virtual void filteredVisitMatrix4(const PaintData::Matrix4& /*value*/) { }
    virtual void filteredVisitMatrix3(const PaintData::Matrix3& /*value*/) { }
    virtual void filteredVisitUInt64(uint64_t /*value*/) { }
    virtual void filteredVisitUInt(uint32_t /*value*/) { }
    virtual void filteredVisitBool(bool /*value*/) { }
    virtual void filteredVisitEnum(const PaintData::EnumBase& /*value*/) { }
    virtual void filteredVisitInt4(const PaintData::Int4& /*value*/) { }
    virtual void filteredVisitInt3(const PaintData::Int3& /*value*/) { }
    virtual void filteredVisitInt2(const PaintData::Int2& /*value*/) { }
    virtual void filteredVisitInt(int32_t /*value*/) { }
    virtual void filteredVisitFloat4(const PaintData::Float4& /*value*/) { }
    virtual void filteredVisitFloat3(const PaintData::Float3& /*value*/) { }
    virtual void filteredVisitFloat2(const PaintData::Float2& /*value*/) { }
    virtual void filteredVisitFloat(float /*value*/) { }

private:
    struct Impl_;
    std::unique_ptr<Impl_> d;
};

// Path steps by URL resolution: the member name resolved against the path taken as a folder URL, and ".."
// resolved the same way with the trailing "/" removed. FilteredVisitor uses the first for names that are not
// identifiers; for identifiers both equal appending "/name" and removing it again.
QString resolveMemberPath(const QString& path, const QString& memberName);
QString parentMemberPath(const QString& path);

} // namespace Qvx
