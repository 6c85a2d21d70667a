/*
 * Builds the rows for one object's members from the member map of its type. The constructor only
 * reserves a placeholder per member; createChild() picks the item kind by member kind when a row
 * is first asked for. Object members are also put under a watcher, whose signal makes
 * onMemberObjectChanged() replace that row.
 */
#include "dataviews/src/ObjectItem.h"

#include "data/src/DataClassType.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "dataviews/src/ObjectMemberItem.h"
#include "dataviews/src/StructItem.h"

#include <iterator>
#include <map>

namespace Qvx {

ObjectItem::ObjectItem(const Object& object, ExplorerModel* model, const DataMemberType* member, Item* parent)
    : Item(parent, model)
    , object_(object)
    , member_(member)
{
    if (!object_.isValid())
        return;
    addPlaceholders(int(object_.members().size()));
}

ObjectItem::~ObjectItem() = default;

bool ObjectItem::isElement() const
{
    return member_ && (member_->kind & (MemberKind_ObjectArray | MemberKind_StructArray));
}

QString ObjectItem::name() const
{
    // Read from the current row, so the label follows when elements are inserted, removed or
    // moved.
    if (isElement())
        return QStringLiteral("[ %1 ]").arg(row());
    return member_ ? QString::fromStdString(member_->name) : Item::name();
}

QVariant ObjectItem::value() const
{
    return object_.isNull() ? QStringLiteral("NULL") : QString();
}

bool ObjectItem::isEditable() const
{
    return !isElement() && Item::isEditable();
}

Item* ObjectItem::createChild(int row)
{
    // Row n is the n-th entry of the name-ordered map, so members "a", "b", "c" are rows 0, 1, 2.
    // An object or struct child keeps a pointer to its entry, which must outlive it.
    const DataMemberType& member = std::next(object_.members().begin(), row)->second;
    switch (member.kind) {
    case MemberKind_Primitive:
    case MemberKind_ObjectArray:
    case MemberKind_StructArray:
        return new ObjectMemberItem(member.name, this, model());
    case MemberKind_Object:
        watchMember(member.name);
        return new ObjectItem(object_.getObject(member.name), model(), &member, this);
    case MemberKind_Struct:
        return new StructItem(object_.getStruct(member.name), &member, this, model());
    }
    return new Item(this, model());
}

void ObjectItem::watchMember(const std::string& memberName)
{
    // Made with the first object member's row: most objects shown (the elements of long arrays) never need one.
    if (!watcher_) {
        watcher_ = std::make_unique<ObjectMemberWatcher>(object_, QList<std::string>());
        connect(watcher_.get(), &ObjectMemberWatcher::dataChanged, this, &ObjectItem::onMemberObjectChanged);
    }
    watcher_->addMember(memberName);
}

void ObjectItem::onMemberObjectChanged(const std::string& memberName)
{
    const std::map<std::string, DataMemberType>& members = object_.members();
    const auto found = members.find(memberName);
    if (found == members.end())
        return;
    const int row = int(std::distance(members.begin(), found));
    // Dropping and reinserting the row leaves a placeholder; the next child() call reads the
    // member's new object.
    removeChildren(row, 1);
    insertChildren(row, 1);
}

} // namespace Qvx
