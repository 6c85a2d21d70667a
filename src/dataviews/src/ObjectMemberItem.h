#pragma once

#include "dataviews/src/Item.h"

#include <memory>
#include <string>

namespace Qvx {

class DataMemberType;
class Object;
class ObjectItem;
class ObjectMemberWatcher;

// The row of a primitive member, an object array or a struct array of an object. It watches its member: a
// primitive's row repaints, an array's element rows are reconciled with the array's new content (rows that
// were made keep their items, new elements get placeholders, rows of removed elements go). An edit of a
// primitive becomes the model's set_object_primitive request. GUI thread only.
class ObjectMemberItem : public Item
{
    Q_OBJECT

public:
    ObjectMemberItem(const std::string& memberName, ObjectItem* parent, ExplorerModel* model);
    ~ObjectMemberItem() override;

    const Object& owner() const;
    const DataMemberType* member() const { return member_; }
    bool isArray() const;

    QString name() const override;
    QVariant value() const override;
    bool setValue(const QVariant& value) override;
    QString toolTip() const override;
    bool isEditable() const override;
    Item* createChild(int row) override;

    void syncObjectArray();
    void syncStructArray();

public slots:
    void onMemberChanged();

private:
    template <typename Traits> void syncArray();

    ObjectItem* ownerItem_;
    const DataMemberType* member_;
    std::unique_ptr<ObjectMemberWatcher> watcher_;
};

} // namespace Qvx
