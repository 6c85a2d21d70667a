/*
 * Builds the tree row of a struct value: the constructor announces one placeholder per member
 * type, and createChild later turns a row number into the item for that member.
 */
#include "dataviews/src/StructItem.h"

#include "data/src/DataClassType.h"
#include "dataviews/src/StructMemberItem.h"

#include <iterator>

namespace Qvx {

StructItem::StructItem(const Struct& structure, const DataMemberType* member, Item* parent, ExplorerModel* model)
    : Item(parent, model)
    , structure_(structure)
    , member_(member)
{
    // An invalid handle has no member types to count, so the item stays without child rows.
    if (!structure_.isValid())
        return;
    addPlaceholders(int(structure_.memberTypes().size()));
}

StructItem::~StructItem() = default;

bool StructItem::isElement() const
{
    return member_ && (member_->kind & MemberKind_StructArray);
}

QString StructItem::name() const
{
    if (isElement())
        return QStringLiteral("[ %1 ]").arg(row());
    return member_ ? QString::fromStdString(member_->name) : Item::name();
}

bool StructItem::isEditable() const
{
    return !isElement() && Item::isEditable();
}

Item* StructItem::createChild(int row)
{
    // The row is a position in the member type map and must be below its size, since std::next
    // does not check.
    const DataMemberType& member = std::next(structure_.memberTypes().begin(), row)->second;
    if (member.kind == MemberKind_Primitive)
        return new StructMemberItem(member.name, this, model());
    return new Item(this, model());
}

} // namespace Qvx
