#include "datautils/src/DataToVariantVisitor.h"

#include "datautils/src/VariantErrorReporter.h"
#include "datautils/src/VariantHelpers.h"

#include <QList>
#include <QMap>
#include <deque>
#include <vector>

namespace Qvx {

// The tree is built bottom-up on a stack of open parts: a part is finished when its walk ends, handed to the
// modifier, and its value, when valid, goes into the part below it (under the member's name in a map, at the
// end of a list). Each part is therefore built exactly once, and its children's values are shared into it,
// never copied.
struct DataToVariantVisitor::Impl_
{
    struct Part
    {
        enum Kind
        {
            LeafKind,
            ArrayKind,
            ObjectKind,
        };
        Kind kind = LeafKind;
        QString key; // the name under which a map part below takes this one
        QVariant value; // a leaf's value, then the finished value of any part
        QVariantMap map;
        QVariantList list;
        // A non-null array element: kept as an empty map so that list items stay paired with elements.
        bool keepWhenEmpty = false;

        void finish()
        {
            if (kind == ObjectKind && (!map.isEmpty() || keepWhenEmpty))
                value = std::move(map);
            else if (kind == ArrayKind && !list.isEmpty())
                value = std::move(list);
        }
    };

    std::vector<Part> parts;
    QVariant root;
    VariantErrorReporter reporter;
    DataPath path;
    VariantModifierFunction modifier;
    detail::MemberNameCache names;

    // Opens a part; inside a map it is keyed by the member at the front of the path.
    void open(Part::Kind kind, bool validElement = false)
    {
        Part part;
        part.kind = kind;
        if (!parts.empty()) {
            const Part& parent = parts.back();
            if (parent.kind == Part::ObjectKind) {
                const auto* member = path.empty() ? nullptr : std::get_if<const DataMemberType*>(&path.front());
                if (member && *member)
                    part.key = names.nameOf(**member);
            }
            part.keepWhenEmpty = validElement && parent.kind == Part::ArrayKind;
        }
        parts.push_back(std::move(part));
    }

    // Finishes the innermost part, lets the modifier see it, and hands a valid value to the part below.
    void close()
    {
        if (parts.empty())
            return;
        Part& part = parts.back();
        part.finish();
        if (modifier)
            modifier(part.value, reporter, path);
        QVariant value = std::move(part.value);
        const QString key = std::move(part.key);
        parts.pop_back();
        if (parts.empty()) {
            root = std::move(value);
            return;
        }
        if (!value.isValid())
            return;
        Part& parent = parts.back();
        if (parent.kind == Part::ObjectKind) {
            // Members arrive in ascending name order: the end hint spares each insert a search.
            if (!parent.map.isEmpty() && !(parent.map.lastKey() < key))
                parent.map.insert(key, value);
            else
                parent.map.insert(parent.map.cend(), key, value);
        } else if (parent.kind == Part::ArrayKind) {
            parent.list.append(value);
        }
    }

    void beginContainer(const VisitContext& entry, bool valid)
    {
        open(Part::ObjectKind, valid);
        path.push_front(entry);
    }

    void assign(QVariant value)
    {
        if (!parts.empty() && parts.back().kind == Part::LeafKind)
            parts.back().value = std::move(value);
    }
};

DataToVariantVisitor::DataToVariantVisitor(const QStringList& excludedPatterns, int patternSyntax)
    : FilteredVisitor(excludedPatterns, patternSyntax)
    , d(std::make_unique<Impl_>())
{
}

DataToVariantVisitor::~DataToVariantVisitor() = default;

void DataToVariantVisitor::setModifier(const VariantModifierFunction& modifier)
{
    d->modifier = modifier;
}

QVariant DataToVariantVisitor::result() const
{
    return d->root;
}

VariantErrorReporter& DataToVariantVisitor::errorReporter()
{
    return d->reporter;
}

bool DataToVariantVisitor::filteredBeginMember(const DataMemberType& member)
{
    if (member.isWeakRef())
        return false;
    d->path.push_front(&member);
    switch (member.kind) {
    case MemberKind_Primitive:
        d->open(Impl_::Part::LeafKind);
        break;
    case MemberKind_ObjectArray:
    case MemberKind_StructArray:
        d->open(Impl_::Part::ArrayKind);
        break;
    default:
        // A single object or struct gets its node when it begins.
        break;
    }
    return true;
}

void DataToVariantVisitor::filteredEndMember(const DataMemberType& member)
{
    if (d->path.empty())
        return;
    const auto* front = std::get_if<const DataMemberType*>(&d->path.front());
    if (!front || *front != &member)
        return;
    if (member.kind == MemberKind_Primitive || member.kind == MemberKind_ObjectArray
        || member.kind == MemberKind_StructArray)
        d->close();
    d->path.pop_front();
}

bool DataToVariantVisitor::filteredBeginObject(const Object& object)
{
    d->beginContainer(object, object.isValid());
    return true;
}

void DataToVariantVisitor::filteredEndObject(const Object&)
{
    d->close();
    if (!d->path.empty())
        d->path.pop_front();
}

bool DataToVariantVisitor::filteredBeginStruct(const Struct& value)
{
    d->beginContainer(value, value.isValid());
    return true;
}

void DataToVariantVisitor::filteredEndStruct(const Struct&)
{
    d->close();
    if (!d->path.empty())
        d->path.pop_front();
}

void DataToVariantVisitor::filteredVisitByteArray(const PaintData::ByteArray& value)
{
    d->assign(byteArrayToVariant(value));
}

void DataToVariantVisitor::filteredVisitMatrix4(const PaintData::Matrix4& value)
{
    d->assign(matrixToVariant(value));
}

void DataToVariantVisitor::filteredVisitMatrix3(const PaintData::Matrix3& value)
{
    d->assign(matrixToVariant(value));
}

void DataToVariantVisitor::filteredVisitUInt64(uint64_t value)
{
    d->assign(QVariant(static_cast<qulonglong>(value)));
}

void DataToVariantVisitor::filteredVisitUInt(uint32_t value)
{
    d->assign(QVariant(static_cast<uint>(value)));
}

void DataToVariantVisitor::filteredVisitBool(bool value)
{
    d->assign(QVariant(value));
}

void DataToVariantVisitor::filteredVisitEnum(const PaintData::EnumBase& value)
{
    d->assign(enumToVariant(value));
}

void DataToVariantVisitor::filteredVisitInt4(const PaintData::Int4& value)
{
    d->assign(vectorToVariant(value));
}

void DataToVariantVisitor::filteredVisitInt3(const PaintData::Int3& value)
{
    d->assign(vectorToVariant(value));
}

void DataToVariantVisitor::filteredVisitInt2(const PaintData::Int2& value)
{
    d->assign(vectorToVariant(value));
}

void DataToVariantVisitor::filteredVisitInt(int32_t value)
{
    d->assign(QVariant(static_cast<int>(value)));
}

void DataToVariantVisitor::filteredVisitFloat4(const PaintData::Float4& value)
{
    d->assign(vectorToVariant(value));
}

void DataToVariantVisitor::filteredVisitFloat3(const PaintData::Float3& value)
{
    d->assign(vectorToVariant(value));
}

void DataToVariantVisitor::filteredVisitFloat2(const PaintData::Float2& value)
{
    d->assign(vectorToVariant(value));
}

void DataToVariantVisitor::filteredVisitFloat(float value)
{
    d->assign(QVariant(value));
}

} // namespace Qvx
