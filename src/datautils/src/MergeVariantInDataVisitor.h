#pragma once

// Writes a nested variant tree (as DataToVariantVisitor makes it) back into an existing object: each member is
// looked up by name in its map, converted to the member's kind and, when it differs from the stored value,
// changed through the DataModifier as one ordinary edit with an empty text. It only updates what exists:
// members missing from the tree keep their values, element i of an array takes item i of its list (null
// elements take none, extra items are ignored) and nothing is created or removed. Every value is compared
// before any edit, so an unchanged tree makes no command and no notification.
//
// A value that cannot become its member's kind is reported "Can't set member '%1' to '%2'" and the member is
// left as it was; the walk goes on. Exceptions of the data framework and of the modifiers pass through.
// GUI thread only, one visitor per merge.

#include "data/src/FilteredVisitor.h"
#include "datautils/src/DataPath.h"

#include <QStringList>
#include <QVariant>
#include <memory>

namespace Qvx {

class DataModifier;
class VariantErrorReporter;

class MergeVariantInDataVisitor : public FilteredVisitor
{
public:
    // `modifier` is not owned; without one the changes go straight into the objects, unrecorded.
    MergeVariantInDataVisitor(
        const QVariant& input, DataModifier* modifier, const QStringList& excludedPatterns, unsigned patternSyntax);
    ~MergeVariantInDataVisitor() override;
    MergeVariantInDataVisitor(const MergeVariantInDataVisitor&) = delete;
    MergeVariantInDataVisitor& operator=(const MergeVariantInDataVisitor&) = delete;

    // Called with the part of the input about to be merged into a primitive or array member, or into an object
    // or struct; what it leaves there is merged.
    void setModifier(const VariantModifierFunction& modifier);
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

// "*/uid" and "*/identifier": the members the script and tweak merges never write.
QStringList mergeExcludedPatterns();

// The merge as scripts and tweak editors run it, patterns in wildcard syntax. Any report ends in
// DataVariantException "Merge data error: %1" after the whole walk; the changes made before stay made.
void mergeVariantInData(const Object& target, const QVariant& input, DataModifier* modifier,
    const QStringList& excludedPatterns = mergeExcludedPatterns(), const VariantModifierFunction& variantModifier = {});

} // namespace Qvx
