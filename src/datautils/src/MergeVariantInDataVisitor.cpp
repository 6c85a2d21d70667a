/*
 * Walks a data tree alongside a variant tree and writes the input values that differ from the
 * data. Members are matched to map entries by name and array elements to list items by position.
 * The begin calls push the input value and the place in the data, and the matching end calls pop
 * them, so the visit calls find their input at the back of the values and their member at the
 * front of the path. Refused values are collected while the walk goes on, and mergeVariantInData
 * throws once it is over.
 */
#include "datautils/src/MergeVariantInDataVisitor.h"

#include "datautils/src/DataModifier.h"
#include "datautils/src/DataVariantException.h"
#include "datautils/src/VariantErrorReporter.h"
#include "datautils/src/VariantHelpers.h"

#include <QObject>
#include <deque>

namespace Qvx {

namespace {

// Each reader answers false when the value is no value of the kind. The conversion's own success flag is
// what counts: a string that is no number is refused rather than read as 0. A variant that already holds the
// kind is taken as it is.
template <typename T, typename R>
bool readNumber(const QVariant& v, T& out, int typeId, R (QVariant::*convert)(bool*) const)
{
    if (v.userType() == typeId) {
        out = static_cast<T>(v.value<R>());
        return true;
    }
    bool ok = false;
    const R converted = (v.*convert)(&ok);
    // The output is assigned only on success, so a refused value leaves the caller's variable as
    // it was.
    if (ok)
        out = static_cast<T>(converted);
    return ok;
}

bool readScalar(const QVariant& v, float& out)
{
    return readNumber(v, out, QMetaType::Float, &QVariant::toFloat);
}

bool readScalar(const QVariant& v, int32_t& out)
{
    return readNumber(v, out, QMetaType::Int, &QVariant::toInt);
}

bool readScalar(const QVariant& v, uint32_t& out)
{
    return readNumber(v, out, QMetaType::UInt, &QVariant::toUInt);
}

bool readScalar(const QVariant& v, uint64_t& out)
{
    return readNumber(v, out, QMetaType::ULongLong, &QVariant::toULongLong);
}

bool readList(const QVariant& v, int size, QVariantList& out)
{
    if (!v.canConvert<QVariantList>())
        return false;
    out = v.toList();
    // The length must match exactly: two items for a Float3 are refused, not padded.
    return out.size() == size;
}

bool readScalar(const QVariant& v, bool& out)
{
    // toBool reports no success, so convertibility is the only test: the text "false" or "0" reads
    // as false, other text such as "abc" as true.
    if (!v.canConvert(QMetaType::Bool))
        return false;
    out = v.toBool();
    return true;
}

// An overload set cannot be passed to a template, so this lambda puts off the choice until the
// type of `out` is known. The readScalar overloads must stay above it: neither QVariant nor a
// built-in type makes a later lookup search this namespace.
const auto readAnyScalar = [](const QVariant& v, auto& out) { return readScalar(v, out); };

template <typename V> bool readVector(const QVariant& v, V& out)
{
    using Scalar = typename V::Scalar;
    QVariantList list;
    if (!readList(v, static_cast<int>(V::RowsAtCompileTime), list))
        return false;
    // Filled aside and copied at the end, so a vector is taken whole or not at all: one bad
    // component in [1, "x", 3] leaves `out` unchanged.
    V result;
    for (int i = 0; i < list.size(); ++i) {
        Scalar component {};
        if (!readScalar(list.at(i), component))
            return false;
        result[i] = component;
    }
    out = result;
    return true;
}

// Item r * n + c is element (r, c), as the data-to-variant tree writes it.
template <typename M> bool readMatrix(const QVariant& v, M& out)
{
    constexpr int n = static_cast<int>(M::RowsAtCompileTime);
    QVariantList list;
    if (!readList(v, n * n, list))
        return false;
    M result;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            float element = 0.f;
            // With n = 4, element (1, 2) comes from item 1 * 4 + 2 = 6.
            if (!readScalar(list.at(r * n + c), element))
                return false;
            result(r, c) = element;
        }
    }
    out = result;
    return true;
}

bool isArrayMember(const DataMemberType* member)
{
    return member && (member->kind == MemberKind_ObjectArray || member->kind == MemberKind_StructArray);
}

} // namespace

// The state of the walk. `values` starts with the whole input and has the variant of the current
// place at its back; `path` runs the other way, innermost entry first. `members` holds an entry
// for each member entered, arrays or not, so nested arrays each keep their own count of items
// used.
struct MergeVariantInDataVisitor::Impl_
{
    struct MemberEntry
    {
        const DataMemberType* member = nullptr;
        int consumed = 0; // array items handed to elements so far
    };

    std::deque<MemberEntry> members;
    std::deque<QVariant> values;
    DataPath path;
    VariantErrorReporter reporter;
    DataModifier* modifier = nullptr;
    VariantModifierFunction variantModifier;
    detail::MemberNameCache names;

    // Null while the innermost entry is an object or struct, that is, between members.
    const DataMemberType* currentMember() const
    {
        if (path.empty())
            return nullptr;
        const auto* member = std::get_if<const DataMemberType*>(&path.front());
        return member ? *member : nullptr;
    }

    // Runs the caller's function on the current input. Callers extend the path first, so the
    // function sees the place the value is meant for.
    void modify()
    {
        if (variantModifier)
            variantModifier(values.back(), reporter, path);
    }

    void refuse(const DataMemberType& member)
    {
        reporter.error(QStringLiteral("Can't set member '%1' to '%2'")
                           .arg(QString::fromStdString(member.name), values.back().toString()));
    }

    // The owner is the entry behind the member on the path.
    void write(const Primitive& value)
    {
        const DataMemberType* member = currentMember();
        // A member without an owner behind it on the path has nothing to be written to.
        if (!member || path.size() < 2)
            return;
        const QString& name = names.nameOf(*member);
        if (const auto* object = std::get_if<Object>(&path[1])) {
            if (modifier)
                modifier->setPrimitive(*object, name, value, QString());
            else
                Object(*object).setPrimitive(member->name, value);
        } else if (const auto* owner = std::get_if<Struct>(&path[1])) {
            if (modifier)
                modifier->setStructPrimitive(*owner, name, value, QString());
            else
                Struct(*owner).setPrimitive(member->name, value);
        }
    }

    // One merge step for any kind: read the input, refuse it, or write it when it differs.
    template <typename T, typename Read> void merge(const T& current, Read read)
    {
        const DataMemberType* member = currentMember();
        if (!member || values.empty())
            return;
        T next = current;
        // The comparison below works on the converted value: the text "5" over an integer 5 causes
        // no write and no modifier call.
        if (!read(values.back(), next)) {
            refuse(*member);
            return;
        }
        // `!(a == b)` also counts a NaN on either side as a change.
        if (!(next == current))
            write(Primitive(next));
    }

    // Enters an object or struct. A direct element of an array takes the next list item as its
    // input; the root or a single member's value uses what is already at the back of `values`.
    bool beginContainer(const VisitContext& entry)
    {
        if (!members.empty() && isArrayMember(members.back().member) && currentMember() == members.back().member) {
            MemberEntry& array = members.back();
            const QVariantList list = values.back().toList();
            // Elements beyond the end of the list keep their data: with three elements and two
            // items, the third is not entered. Surplus items are ignored, as nothing here adds
            // elements.
            if (array.consumed >= list.size())
                return false;
            values.push_back(list.at(array.consumed++));
        }
        path.push_front(entry);
        modify();
        return true;
    }

    void endContainer(const VisitContext& entry)
    {
        // A container whose begin was refused pushed nothing, so its end must pop nothing.
        if (path.empty() || !(path.front() == entry))
            return;
        // The path is popped before the test so that the array member is at its front again; the
        // test then matches the one in beginContainer and removes just the item pushed there.
        path.pop_front();
        if (!members.empty() && isArrayMember(members.back().member) && currentMember() == members.back().member)
            values.pop_back();
    }
};

MergeVariantInDataVisitor::MergeVariantInDataVisitor(
    const QVariant& input, DataModifier* modifier, const QStringList& excludedPatterns, unsigned patternSyntax)
    : FilteredVisitor(excludedPatterns, static_cast<int>(patternSyntax))
    , d(std::make_unique<Impl_>())
{
    // The input stands for the root object, which has no member of its own to push a value.
    d->values.push_back(input);
    d->modifier = modifier;
}

MergeVariantInDataVisitor::~MergeVariantInDataVisitor() = default;

void MergeVariantInDataVisitor::setModifier(const VariantModifierFunction& modifier)
{
    d->variantModifier = modifier;
}

VariantErrorReporter& MergeVariantInDataVisitor::errorReporter()
{
    return d->reporter;
}

// Looks the member up in the current input by name. Weak references, inputs that are no map and
// names missing from the map end here with nothing pushed, so a partial input changes only the
// members it names.
bool MergeVariantInDataVisitor::filteredBeginMember(const DataMemberType& member)
{
    if (member.isWeakRef() || d->values.empty())
        return false;
    const QVariant& owner = d->values.back();
    if (owner.userType() != QMetaType::QVariantMap && !owner.canConvert<QVariantMap>())
        return false;
    const QString& name = d->names.nameOf(member);
    QVariant entry;
    if (owner.userType() == QMetaType::QVariantMap) {
        // Look up in place: converting the map would copy nothing, but a hash or a list of pairs would.
        const QVariantMap& map = *static_cast<const QVariantMap*>(owner.constData());
        const auto it = map.constFind(name);
        if (it == map.constEnd())
            return false;
        entry = it.value();
    } else {
        const QVariantMap map = owner.toMap();
        const auto it = map.constFind(name);
        if (it == map.constEnd())
            return false;
        entry = it.value();
    }
    // The three stacks grow together here and are popped together in filteredEndMember.
    d->path.push_front(&member);
    d->members.push_back({ &member, 0 });
    d->values.push_back(entry);
    const bool isArray = isArrayMember(&member);
    // Single objects and structs are left out because beginContainer runs the caller's function
    // for them; running it here as well would apply it twice to one value.
    if (member.kind == MemberKind_Primitive || isArray)
        d->modify();
    // A value that is not a list leaves the array as it is, without a report.
    if (isArray)
        return d->values.back().canConvert<QVariantList>();
    return true;
}

void MergeVariantInDataVisitor::filteredEndMember(const DataMemberType& member)
{
    // Compares descriptor addresses. A member refused before the pushes is not at the front of the
    // path, so its end leaves the enclosing member's entries alone.
    if (d->currentMember() != &member)
        return;
    d->values.pop_back();
    d->members.pop_back();
    d->path.pop_front();
}

bool MergeVariantInDataVisitor::filteredBeginObject(const Object& object)
{
    // A null element takes no item: the data-to-variant list leaves null elements out.
    if (!object.isValid())
        return false;
    return d->beginContainer(object);
}

void MergeVariantInDataVisitor::filteredEndObject(const Object& object)
{
    d->endContainer(object);
}

bool MergeVariantInDataVisitor::filteredBeginStruct(const Struct& value)
{
    if (!value.isValid())
        return false;
    return d->beginContainer(value);
}

void MergeVariantInDataVisitor::filteredEndStruct(const Struct& value)
{
    d->endContainer(value);
}

void MergeVariantInDataVisitor::filteredVisitByteArray(const PaintData::ByteArray& value)
{
    d->merge(value, [](const QVariant& v, PaintData::ByteArray& out) { return variantToStdString(v, out); });
}

void MergeVariantInDataVisitor::filteredVisitMatrix4(const PaintData::Matrix4& value)
{
    d->merge(value, readMatrix<PaintData::Matrix4>);
}

void MergeVariantInDataVisitor::filteredVisitMatrix3(const PaintData::Matrix3& value)
{
    d->merge(value, readMatrix<PaintData::Matrix3>);
}

void MergeVariantInDataVisitor::filteredVisitUInt64(uint64_t value)
{
    d->merge(value, readAnyScalar);
}

void MergeVariantInDataVisitor::filteredVisitUInt(uint32_t value)
{
    d->merge(value, readAnyScalar);
}

void MergeVariantInDataVisitor::filteredVisitBool(bool value)
{
    d->merge(value, readAnyScalar);
}

void MergeVariantInDataVisitor::filteredVisitEnum(const PaintData::EnumBase& value)
{
    // No range check: an enumeration accepts any integer, as stored files may hold newer values.
    d->merge(value, [](const QVariant& v, PaintData::EnumBase& out) {
        int i = 0;
        // A failed conversion goes back to merge, which reports the value and leaves the
        // enumeration unchanged.
        if (!variantToInt(v, i))
            return false;
        out = PaintData::EnumBase(i);
        return true;
    });
}

void MergeVariantInDataVisitor::filteredVisitInt4(const PaintData::Int4& value)
{
    // Components convert one by one, so a list such as ["7", 2, 3, 4] is accepted.
    d->merge(value, readVector<PaintData::Int4>);
}

void MergeVariantInDataVisitor::filteredVisitInt3(const PaintData::Int3& value)
{
    d->merge(value, readVector<PaintData::Int3>);
}

void MergeVariantInDataVisitor::filteredVisitInt2(const PaintData::Int2& value)
{
    d->merge(value, readVector<PaintData::Int2>);
}

void MergeVariantInDataVisitor::filteredVisitInt(int32_t value)
{
    d->merge(value, readAnyScalar);
}

void MergeVariantInDataVisitor::filteredVisitFloat4(const PaintData::Float4& value)
{
    d->merge(value, readVector<PaintData::Float4>);
}

void MergeVariantInDataVisitor::filteredVisitFloat3(const PaintData::Float3& value)
{
    d->merge(value, readVector<PaintData::Float3>);
}

void MergeVariantInDataVisitor::filteredVisitFloat2(const PaintData::Float2& value)
{
    d->merge(value, readVector<PaintData::Float2>);
}

void MergeVariantInDataVisitor::filteredVisitFloat(float value)
{
    // The input is narrowed to float before it is compared, so a double 0.1 over a stored 0.1f
    // counts as unchanged.
    d->merge(value, readAnyScalar);
}

// Patterns that keep the target's own uid and identifier from being overwritten.
// mergeVariantInData applies just the patterns it is handed, so a caller wanting this protection
// must pass them.
QStringList mergeExcludedPatterns()
{
    return { QStringLiteral("*/uid"), QStringLiteral("*/identifier") };
}

void mergeVariantInData(const Object& target, const QVariant& input, DataModifier* modifier,
    const QStringList& excludedPatterns, const VariantModifierFunction& variantModifier)
{
    MergeVariantInDataVisitor visitor(input, modifier, excludedPatterns, 1);
    visitor.setModifier(variantModifier);
    target.accept(visitor);
    // Checked after the whole walk, so one refused value does not hold back the others. Accepted
    // values are already written when the exception leaves, and a caller that needs all or nothing
    // must undo them. Reports made by `variantModifier` count too, since it shares this reporter.
    if (visitor.errorReporter().hasReports())
        throw DataVariantException(
            QObject::tr("Merge data error: %1").arg(visitor.errorReporter().toString()).toStdString());
}

} // namespace Qvx
