#pragma once

#include "dataviews/src/Item.h"

#include <string>

namespace Qvx {

class DataMemberType;
class StructItem;

// The row of one primitive member of a struct; an edit becomes the model's set_struct_primitive request for
// the struct itself. GUI thread only.
class StructMemberItem : public Item
{
    Q_OBJECT

public:
    // std::out_of_range when the struct's type has no such member.
    StructMemberItem(const std::string& memberName, StructItem* parent, ExplorerModel* model);

    QString name() const override;
    QVariant value() const override;
    bool setValue(const QVariant& value) override;
    QString toolTip() const override;

private:
    StructItem* owner_;
    const DataMemberType* member_;
};

} // namespace Qvx
