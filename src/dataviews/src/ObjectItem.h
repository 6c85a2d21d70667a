#pragma once

#include "data/src/Object.h"
#include "dataviews/src/Item.h"

#include <memory>
#include <string>

namespace Qvx {

class DataMemberType;
class ObjectMemberWatcher;

// The row of an Object: the shown Object (the root), an object member, or an element of an object array
// ("[ n ]"). Its rows are the members of the object's runtime type, in name order. It watches those of its
// object members whose rows were made (its watcher is made with the first of them), and rebuilds such a row,
// collapsed, when the member holds another object. GUI thread only.
class ObjectItem : public Item
{
    Q_OBJECT

public:
    // `member` holds the object (null for the root); an invalid object has no rows and no watcher.
    ObjectItem(const Object& object, ExplorerModel* model, const DataMemberType* member, Item* parent);
    ~ObjectItem() override;

    const Object& object() const { return object_; }
    const DataMemberType* member() const { return member_; }
    bool isElement() const;

    QString name() const override;
    QVariant value() const override;
    bool isEditable() const override;
    Item* createChild(int row) override;

public slots:
    void onMemberObjectChanged(const std::string& memberName);

private:
    void watchMember(const std::string& memberName);

    Object object_;
    const DataMemberType* member_;
    std::unique_ptr<ObjectMemberWatcher> watcher_;
};

} // namespace Qvx
