#pragma once

#include "data/src/Struct.h"
#include "dataviews/src/Item.h"

namespace Qvx {

class DataMemberType;

// The row of a Struct: a struct member, or an element of a struct array ("[ n ]"). Its rows are the struct's
// primitive members in name order. Unwatched: the values are read live whenever a row paints. GUI thread only.
class StructItem : public Item
{
    Q_OBJECT

public:
    StructItem(const Struct& structure, const DataMemberType* member, Item* parent, ExplorerModel* model);
    ~StructItem() override;

    const Struct& structure() const { return structure_; }
    const DataMemberType* member() const { return member_; }
    bool isElement() const;

    QString name() const override;
    bool isEditable() const override;
    Item* createChild(int row) override;

private:
    Struct structure_;
    const DataMemberType* member_;
};

} // namespace Qvx
