#pragma once

// Turns one object or struct of a document into a nested variant: a QVariantMap per object or struct keyed by
// member name, a QVariantList per array, one plain value per primitive member (float, int, uint, qulonglong,
// bool, a UTF-8 QString for byte arrays, lists for vectors, matrices row after row). WeakRef members, excluded
// members, null objects and parts without any value are left out; a non-null array element without any value
// stays in its list as an empty map, so that the list still pairs item i with element i when merged back.
//
// One visitor per conversion: construct, optionally setModifier, run accept on the object, read result().
// Used on the thread that owns the document; no locks.

#include "data/src/FilteredVisitor.h"
#include "datautils/src/DataPath.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace Qvx {

class VariantErrorReporter;

class DataToVariantVisitor : public FilteredVisitor
{
public:
    // Syntax 0: QRegularExpression patterns; any other value: QRegExp of that syntax (1 wildcard, "*/uid").
    DataToVariantVisitor(const QStringList& excludedPatterns, int patternSyntax);
    ~DataToVariantVisitor() override;
    DataToVariantVisitor(const DataToVariantVisitor&) = delete;
    DataToVariantVisitor& operator=(const DataToVariantVisitor&) = delete;

    // Called bottom-up with each finished part: a primitive's value, an array's list, an object's map.
    void setModifier(const VariantModifierFunction& modifier);

    // The tree; an invalid QVariant before any walk, for a null root and for a root without any value.
    QVariant result() const;
    VariantErrorReporter& errorReporter();

protected:
    bool filteredBeginMember(const DataMemberType& member) override;
    void filteredEndMember(const DataMemberType& member) override;
    bool filteredBeginObject(const Object& object) override;
    void filteredEndObject(const Object& object) override;
    bool filteredBeginStruct(const Struct& value) override;
    void filteredEndStruct(const Struct& value) override;
    void filteredVisitByteArray(const PaintData::ByteArray& value) override;
    void filteredVisitMatrix4(const PaintData::Matrix4& value) override;
    void filteredVisitMatrix3(const PaintData::Matrix3& value) override;
    void filteredVisitUInt64(uint64_t value) override;
    void filteredVisitUInt(uint32_t value) override;
    void filteredVisitBool(bool value) override;
    void filteredVisitEnum(const PaintData::EnumBase& value) override;
    void filteredVisitInt4(const PaintData::Int4& value) override;
    void filteredVisitInt3(const PaintData::Int3& value) override;
    void filteredVisitInt2(const PaintData::Int2& value) override;
    void filteredVisitInt(int32_t value) override;
    void filteredVisitFloat4(const PaintData::Float4& value) override;
    void filteredVisitFloat3(const PaintData::Float3& value) override;
    void filteredVisitFloat2(const PaintData::Float2& value) override;
    void filteredVisitFloat(float value) override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> d;
};

} // namespace Qvx
