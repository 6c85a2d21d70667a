/*
 * Shows one member of an object as a row and keeps it in step with the data. The constructor looks
 * the member up, reserves a placeholder per array element and starts a watcher; its signal reaches
 * onMemberChanged(), which repaints a primitive or runs syncArray() for an array. The two traits
 * structs let that one template serve objects and structs. Owner access goes through the parent
 * ObjectItem, so no second handle is kept here.
 */
#include "dataviews/src/ObjectMemberItem.h"

#include "data/src/DataClassType.h"
#include "data/src/DataException.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "dataviews/src/DataViewsConstants.h"
#include "dataviews/src/ExplorerModel.h"
#include "dataviews/src/ObjectItem.h"
#include "dataviews/src/PrimitiveVariant.h"
#include "dataviews/src/StructItem.h"

#include <QHash>
#include <QSet>

namespace Qvx {

namespace {

// How the array sync reads elements and rows of one array kind. Elements are told apart by their storage
// (handle identity), looked up in hashes so that a change of a long, expanded array costs one pass.
struct ObjectElements
{
    using Handle = Object;
    using RowItem = ObjectItem;
    static Handle at(const Object& owner, const std::string& member, int i) { return owner.getObjectAt(member, i); }
    static const Handle& held(const RowItem& item) { return item.object(); }
};

struct StructElements
{
    using Handle = Struct;
    using RowItem = StructItem;
    static Handle at(const Object& owner, const std::string& member, int i) { return owner.getStructAt(member, i); }
    static const Handle& held(const RowItem& item) { return item.structure(); }
};

// The address serves as an identity key for the hashes and is never dereferenced.
template <typename Traits> const void* keyOf(const typename Traits::Handle& handle)
{
    return handle.storage().get();
}

} // namespace

// `memberName` must exist in the parent's object: the member looked up is used at once by
// isArray().
ObjectMemberItem::ObjectMemberItem(const std::string& memberName, ObjectItem* parent, ExplorerModel* model)
    : Item(parent, model)
    , ownerItem_(parent)
    , member_(parent->object().findMember(memberName))
{
    if (isArray())
        addPlaceholders(int(owner().arraySize(memberName)));
    watcher_ = std::make_unique<ObjectMemberWatcher>(owner(), memberName);
    connect(watcher_.get(), &ObjectMemberWatcher::dataChanged, this, &ObjectMemberItem::onMemberChanged);
}

ObjectMemberItem::~ObjectMemberItem() = default;

const Object& ObjectMemberItem::owner() const
{
    return ownerItem_->object();
}

bool ObjectMemberItem::isArray() const
{
    // The kinds are bit flags, so one mask tests for 8 or 16.
    return member_->kind & (MemberKind_ObjectArray | MemberKind_StructArray);
}

QString ObjectMemberItem::name() const
{
    return QString::fromStdString(member_->name);
}

QVariant ObjectMemberItem::value() const
{
    // The document of a kept tree can go (a closed project): its rows read empty, which is no error.
    if (owner().isNull())
        return QString();
    try {
        if (isArray())
            return owner().arraySize(member_->name) == 0 ? QStringLiteral("Empty") : QString();
        return primitiveToVariant(owner().getPrimitive(member_->name));
    } catch (const DataException& error) {
        logCaught(kDefaultDataViewLog, __FILE__, __LINE__, error);
        return QString();
    }
}

bool ObjectMemberItem::setValue(const QVariant& value)
{
    if (isArray())
        return false;
    const Primitive primitive = editedPrimitive(value, name());
    // A void primitive means the value had no conversion; returning false also keeps the model
    // from emitting dataChanged.
    if (primitive.type() == PaintData::DataType_Void)
        return false;
    emit model()->emit_set_object_primitive_requested(owner(), name(), primitive);
    return true;
}

QString ObjectMemberItem::toolTip() const
{
    return QString::fromStdString(member_->typeName);
}

bool ObjectMemberItem::isEditable() const
{
    // An empty array has no children, so the leaf test alone would let it be edited.
    return !isArray() && Item::isEditable();
}

Item* ObjectMemberItem::createChild(int row)
{
    if (owner().isNull())
        return new Item(this, model());
    try {
        if (member_->kind == MemberKind_ObjectArray)
            return new ObjectItem(owner().getObjectAt(member_->name, row), model(), member_, this);
        if (member_->kind == MemberKind_StructArray)
            return new StructItem(owner().getStructAt(member_->name, row), member_, this, model());
    } catch (const DataException& error) {
        logCaught(kDefaultDataViewLog, __FILE__, __LINE__, error);
    }
    // A blank row takes the place of an element that can't be read, so the slot is filled and the
    // model can still make an index for it.
    return new Item(this, model());
}

void ObjectMemberItem::onMemberChanged()
{
    if (member_->kind & MemberKind_ObjectArray)
        syncObjectArray();
    else if (member_->kind & MemberKind_StructArray)
        syncStructArray();
    else if (member_->kind == MemberKind_Primitive)
        notifyRowChanged();
}

void ObjectMemberItem::syncObjectArray()
{
    syncArray<ObjectElements>();
}

void ObjectMemberItem::syncStructArray()
{
    syncArray<StructElements>();
}

// Matches rows to elements by storage, so rows of surviving elements keep their items. Take rows
// A, B, C with B never made, and a new array C, A, D: B's placeholder goes, D gets a placeholder
// at row 2, then C moves from row 1 to 0, giving C, A, D.
template <typename Traits> void ObjectMemberItem::syncArray()
{
    using RowItem = typename Traits::RowItem;
    const Object& array = owner();
    const std::string& memberName = member_->name;
    const int count = int(array.arraySize(memberName));
    const auto rowItem = [this](int row) { return qobject_cast<RowItem*>(createdChild(row)); };

    // Rows never made need no matching: only their number changes.
    if (!hasCreatedChild()) {
        // Placeholders are interchangeable, so growth from 3 to 5 appends two at row 3, and a
        // shrink can take its rows from the front.
        const int difference = count - childCount();
        if (difference > 0)
            insertChildren(childCount(), difference);
        else if (difference < 0)
            removeChildren(0, -difference);
        return;
    }

    std::vector<typename Traits::Handle> elements;
    elements.reserve(std::size_t(count));
    QSet<const void*> current;
    current.reserve(count);
    for (int i = 0; i < count; ++i) {
        elements.push_back(Traits::at(array, memberName, i));
        current.insert(keyOf<Traits>(elements.back()));
    }

    // Rows of elements the array no longer holds go, placeholders too (they are made again below).
    for (int row = childCount() - 1; row >= 0; --row) {
        // Going from the last row up, a removal shifts only rows already visited.
        const RowItem* item = rowItem(row);
        if (!item || !current.contains(keyOf<Traits>(Traits::held(*item))))
            removeChildren(row, 1);
    }

    // No row is removed from here on, so these item pointers stay valid while insertions and moves
    // change row numbers.
    QHash<const void*, RowItem*> rows;
    rows.reserve(childCount());
    for (int row = 0; row < childCount(); ++row) {
        if (RowItem* item = rowItem(row))
            rows.insert(keyOf<Traits>(Traits::held(*item)), item);
    }
    for (int i = 0; i < count; ++i) {
        if (!rows.contains(keyOf<Traits>(elements[std::size_t(i)])))
            insertChildren(i, 1);
    }

    // The rows that were made follow the array order.
    for (int i = 0; i < count && createdChild(i); ++i) {
        const RowItem* item = rowItem(i);
        const typename Traits::Handle& element = elements[std::size_t(i)];
        if (item && Traits::held(*item) == element)
            continue;
        // row() is read at this moment, since earlier insertions and moves may have shifted the
        // holder.
        if (RowItem* holder = rows.value(keyOf<Traits>(element)))
            moveChild(holder->row(), i);
    }
}

} // namespace Qvx
