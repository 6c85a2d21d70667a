#include "dataviews/src/ObjectItem.h"

#include "data/src/DataClassType.h"
#include "datautils/src/ObjectMemberWatcher.h"
#include "dataviews/src/ObjectMemberItem.h"
#include "dataviews/src/StructItem.h"

#include <algorithm>

namespace Qvx {

ObjectItem::ObjectItem(const Object& object, ExplorerModel* model, const DataMemberType* member, Item* parent)
    : Item(parent, model)
    , object_(object)
    , member_(member)
{
    if (!object_.isValid())
        return;
    watcher_ = std::make_unique<ObjectMemberWatcher>(object_, QList<std::string>());
    connect(watcher_.get(), &ObjectMemberWatcher::dataChanged, this, &ObjectItem::onMemberObjectChanged);
    for (const auto& entry : object_.members())
        members_.push_back(&entry.second);
    addPlaceholders(int(members_.size()));
}

ObjectItem::~ObjectItem() = default;

bool ObjectItem::isElement() const
{
    return member_ && (member_->kind & (MemberKind_ObjectArray | MemberKind_StructArray));
}

QString ObjectItem::name() const
{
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
    const DataMemberType& member = *members_.at(std::size_t(row));
    switch (member.kind) {
    case MemberKind_Primitive:
    case MemberKind_ObjectArray:
    case MemberKind_StructArray:
        return new ObjectMemberItem(member.name, this, model());
    case MemberKind_Object:
        watcher_->addMember(member.name);
        return new ObjectItem(object_.getObject(member.name), model(), &member, this);
    case MemberKind_Struct:
        return new StructItem(object_.getStruct(member.name), &member, this, model());
    }
    return new Item(this, model());
}

void ObjectItem::onMemberObjectChanged(const std::string& memberName)
{
    const auto found = std::find_if(
        members_.begin(), members_.end(), [&](const DataMemberType* member) { return member->name == memberName; });
    if (found == members_.end())
        return;
    const int row = int(found - members_.begin());
    removeChildren(row, 1);
    insertChildren(row, 1);
}

} // namespace Qvx
