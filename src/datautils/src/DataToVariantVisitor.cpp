#include "datautils/src/DataToVariantVisitor.h"

#include "datautils/src/VariantErrorReporter.h"
#include "datautils/src/VariantHelpers.h"

#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <deque>

namespace Qvx {

namespace {

template <typename V> QVariant componentList(const V& vector)
{
    QVariantList list;
    list.reserve(static_cast<int>(vector.size()));
    for (Eigen::Index i = 0; i < vector.size(); ++i)
        list.append(QVariant(vector[i]));
    return list;
}

// Row after row: item r * n + c is element (r, c), the transpose of the column-major storage.
template <typename M> QVariant matrixList(const M& matrix)
{
    QVariantList list;
    list.reserve(static_cast<int>(matrix.size()));
    for (Eigen::Index r = 0; r < matrix.rows(); ++r) {
        for (Eigen::Index c = 0; c < matrix.cols(); ++c)
            list.append(QVariant(matrix(r, c)));
    }
    return list;
}

} // namespace

struct DataToVariantVisitor::Impl_
{
    struct Node
    {
        enum Kind
        {
            LeafKind,
            ArrayKind,
            ObjectKind,
        };
        explicit Node(Kind k)
            : kind(k)
        {
        }
        virtual ~Node() = default;
        virtual void finalize() { }
        // Finalizes once; the flag is set before, so a node is never built twice.
        QVariant& value()
        {
            if (!finalized) {
                finalized = true;
                finalize();
            }
            return content;
        }
        const Kind kind;
        bool finalized = false;
        QVariant content;
    };

    struct Leaf : Node
    {
        Leaf()
            : Node(LeafKind)
        {
        }
    };

    struct NodeArray : Node
    {
        NodeArray()
            : Node(ArrayKind)
        {
        }
        void finalize() override
        {
            if (content.isValid() || children.isEmpty())
                return;
            QVariantList list;
            list.reserve(children.size());
            for (const QSharedPointer<Node>& child : children) {
                const QVariant& v = child->value();
                if (v.isValid())
                    list.append(v);
            }
            if (!list.isEmpty())
                content = list;
        }
        QList<QSharedPointer<Node>> children;
    };

    struct NodeObject : Node
    {
        NodeObject()
            : Node(ObjectKind)
        {
        }
        void finalize() override
        {
            if (content.isValid())
                return;
            QVariantMap map;
            for (auto it = children.cbegin(); it != children.cend(); ++it) {
                const QVariant& v = it.value()->value();
                if (v.isValid())
                    map.insert(it.key(), v);
            }
            if (!map.isEmpty() || keepWhenEmpty)
                content = map;
        }
        QMap<QString, QSharedPointer<Node>> children;
        // A non-null array element: kept as an empty map so that list items stay paired with elements.
        bool keepWhenEmpty = false;
    };

    QSharedPointer<Node> root;
    std::deque<Node*> nodes;
    VariantErrorReporter reporter;
    DataPath path;
    VariantModifierFunction modifier;

    // Stores a new node under its parent (or as the root) and makes it the node being filled.
    void attach(const QSharedPointer<Node>& node)
    {
        if (!root || nodes.empty()) {
            root = node;
        } else {
            Node* parent = nodes.back();
            if (parent->kind == Node::ObjectKind) {
                const auto* member = path.empty() ? nullptr : std::get_if<const DataMemberType*>(&path.front());
                if (member && *member)
                    static_cast<NodeObject*>(parent)->children.insert(QString::fromStdString((*member)->name), node);
            } else if (parent->kind == Node::ArrayKind) {
                static_cast<NodeArray*>(parent)->children.append(node);
            }
        }
        nodes.push_back(node.get());
    }

    void beginContainer(const VisitContext& entry, bool validElement)
    {
        QSharedPointer<NodeObject> node(new NodeObject);
        node->keepWhenEmpty = validElement && !nodes.empty() && nodes.back()->kind == Node::ArrayKind;
        attach(node);
        path.push_front(entry);
    }

    void popNode()
    {
        if (nodes.empty())
            return;
        if (modifier) {
            Node* node = nodes.back();
            modifier(node->value(), reporter, path);
        }
        nodes.pop_back();
    }

    void assign(QVariant value)
    {
        if (!nodes.empty() && nodes.back()->kind == Node::LeafKind)
            nodes.back()->content = std::move(value);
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
    if (!d->root)
        return QVariant();
    return d->root->value();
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
        d->attach(QSharedPointer<Impl_::Node>(new Impl_::Leaf));
        break;
    case MemberKind_ObjectArray:
    case MemberKind_StructArray:
        d->attach(QSharedPointer<Impl_::Node>(new Impl_::NodeArray));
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
        d->popNode();
    d->path.pop_front();
}

bool DataToVariantVisitor::filteredBeginObject(const Object& object)
{
    d->beginContainer(object, object.isValid());
    return true;
}

void DataToVariantVisitor::filteredEndObject(const Object&)
{
    d->popNode();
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
    d->popNode();
    if (!d->path.empty())
        d->path.pop_front();
}

void DataToVariantVisitor::filteredVisitByteArray(const PaintData::ByteArray& value)
{
    d->assign(byteArrayToVariant(value));
}

void DataToVariantVisitor::filteredVisitMatrix4(const PaintData::Matrix4& value)
{
    d->assign(matrixList(value));
}

void DataToVariantVisitor::filteredVisitMatrix3(const PaintData::Matrix3& value)
{
    d->assign(matrixList(value));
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
    d->assign(componentList(value));
}

void DataToVariantVisitor::filteredVisitInt3(const PaintData::Int3& value)
{
    d->assign(componentList(value));
}

void DataToVariantVisitor::filteredVisitInt2(const PaintData::Int2& value)
{
    d->assign(componentList(value));
}

void DataToVariantVisitor::filteredVisitInt(int32_t value)
{
    d->assign(QVariant(static_cast<int>(value)));
}

void DataToVariantVisitor::filteredVisitFloat4(const PaintData::Float4& value)
{
    d->assign(componentList(value));
}

void DataToVariantVisitor::filteredVisitFloat3(const PaintData::Float3& value)
{
    d->assign(componentList(value));
}

void DataToVariantVisitor::filteredVisitFloat2(const PaintData::Float2& value)
{
    d->assign(componentList(value));
}

void DataToVariantVisitor::filteredVisitFloat(float value)
{
    d->assign(QVariant(value));
}

} // namespace Qvx
