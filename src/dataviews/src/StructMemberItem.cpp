/*
 * Shows and edits one primitive struct member through the handle its parent StructItem holds:
 * value reads the member afresh on each call, while setValue only emits a request on the model and
 * writes nothing itself.
 */
#include "dataviews/src/StructMemberItem.h"

#include "data/src/DataClassType.h"
#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"
#include "dataviews/src/ExplorerModel.h"
#include "dataviews/src/PrimitiveVariant.h"
#include "dataviews/src/StructItem.h"

namespace Qvx {

StructMemberItem::StructMemberItem(const std::string& memberName, StructItem* parent, ExplorerModel* model)
    : Item(parent, model)
    , owner_(parent)
    , member_(&parent->structure().memberTypes().at(memberName))
{
}

QString StructMemberItem::name() const
{
    return QString::fromStdString(member_->name);
}

QVariant StructMemberItem::value() const
{
    try {
        return primitiveToVariant(owner_->structure().getPrimitive(member_->name));
    } catch (const DataException& error) {
        // An empty text stands in for the value that could not be read, and the DataException does
        // not reach the caller.
        logCaught(kDefaultDataViewLog, __FILE__, __LINE__, error);
        return QString();
    }
}

bool StructMemberItem::setValue(const QVariant& value)
{
    const Primitive primitive = editedPrimitive(value, name());
    if (primitive.type() == PaintData::DataType_Void)
        return false;
    emit model()->emit_set_struct_primitive_requested(owner_->structure(), name(), primitive);
    // True means that the request was emitted, not that the struct took the value.
    return true;
}

QString StructMemberItem::toolTip() const
{
    return QString::fromStdString(member_->typeName);
}

} // namespace Qvx
