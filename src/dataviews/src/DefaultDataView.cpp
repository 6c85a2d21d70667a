/*
 * Shows an Object as a tree and turns what the user does there into requests. updateFromData
 * builds an ExplorerModel for the Object and puts it under the tree; edited values leave the model
 * as signals, which are passed on through the base's signals. The delegate's menus end in the two
 * emit_ slots, which work on the tree's current row, so the delegate has to make the clicked row
 * current before its menu runs. The Object's members are not written here.
 */
#include "dataviews/src/DefaultDataView.h"

#include "data/src/DataContext.h"
#include "datautils/src/DocumentBuilders.h"
#include "datautils/src/LayerInstance.h"
#include "dataviews/src/DefaultDataViewDelegate.h"
#include "dataviews/src/ExplorerModel.h"
#include "dataviews/src/ObjectItem.h"
#include "dataviews/src/ObjectMemberItem.h"
#include "dataviews/src/StructItem.h"

#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

namespace Qvx {

struct DefaultDataView::Impl_
{
    // The model goes before the tree that shows it.
    ~Impl_()
    {
        // Members are destroyed before the QWidget base deletes its children, so the tree still
        // exists here and can be detached from the model first.
        tree->setModel(nullptr);
        model.reset();
    }

    QTreeView* tree = nullptr;
    DefaultDataViewDelegate* delegate = nullptr;
    std::unique_ptr<ExplorerModel> model;
};

DefaultDataView::DefaultDataView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->tree = new QTreeView(this);
    layout->addWidget(impl_->tree);
    // A view does not take ownership of its delegate, so the tree is also made its parent and
    // deletes it.
    impl_->delegate = new DefaultDataViewDelegate(impl_->tree);
    impl_->tree->setItemDelegate(impl_->delegate);
    connect(
        impl_->delegate, &DefaultDataViewDelegate::setCurrentIndexRequested, impl_->tree, &QTreeView::setCurrentIndex);
    connect(impl_->delegate, &DefaultDataViewDelegate::requestAddData, this,
        &DefaultDataView::emit_add_object_or_struct_requested);
    connect(impl_->delegate, &DefaultDataViewDelegate::requestDeleteData, this,
        &DefaultDataView::emit_remove_object_or_struct_requested);
    connect(impl_->tree->header(), &QHeaderView::sectionDoubleClicked, this, &DefaultDataView::adjustHeaderColumn);
}

DefaultDataView::~DefaultDataView() = default;

QTreeView* DefaultDataView::tree() const
{
    return impl_->tree;
}

DefaultDataViewDelegate* DefaultDataView::delegate() const
{
    return impl_->delegate;
}

ExplorerModel* DefaultDataView::model() const
{
    return impl_->model.get();
}

void DefaultDataView::adjustHeaderColumn(int logicalIndex)
{
    if (logicalIndex != 0)
        return;
    QHeaderView* header = impl_->tree->header();
    // Called without a section, this changes the mode of all columns, just long enough to read the
    // fitted width. The user cannot drag a column in ResizeToContents mode, so the width is
    // applied again once the header is back in Interactive mode.
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    const int size = header->sectionSize(0);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->resizeSection(0, size);
}

void DefaultDataView::emit_add_object_or_struct_requested(Qvx::MemberClass memberClass, std::string objTypeName)
{
    if (!impl_->model)
        return;
    auto* item = qobject_cast<ObjectMemberItem*>(impl_->model->itemAt(impl_->tree->currentIndex()));
    if (!impl_->tree->currentIndex().isValid() || !item)
        return;
    const Object owner = item->owner();
    const QString member = item->name();
    // The child count serves as the insertion index: with three children, at 0 to 2, the new
    // element goes in at 3.
    const int end = item->childCount();
    // The requested class has to fit the array: an object for an object array, a struct for a
    // struct array. Other combinations ask for nothing.
    if (memberClass == MemberKind_Object && item->member()->kind == MemberKind_ObjectArray) {
        DataContext* context = owner.context();
        Object created;
        if (objTypeName == "DataLayerColor")
            created = createPaintLayer(*context);
        else if (objTypeName == "DataLayerGroup")
            created = createFolder(*context);
        else if (objTypeName == "DataLayerInstance")
            created = createInstanceLayer(context);
        else
            created = context->createObject(objTypeName);
        emit add_object_requested(owner, member, end, created);
    } else if (memberClass == MemberKind_Struct && item->member()->kind == MemberKind_StructArray) {
        emit add_struct_requested(owner, member, end, owner.context()->createStruct(objTypeName));
    }
}

void DefaultDataView::emit_remove_object_or_struct_requested()
{
    const QModelIndex current = impl_->tree->currentIndex();
    if (!impl_->model || !current.isValid())
        return;
    Item* item = impl_->model->itemAt(current);
    auto* array = qobject_cast<ObjectMemberItem*>(item->parentItem());
    // The parent row supplies the owner and the member name of the request, so a row that is not
    // below a member row cannot be removed.
    if (!array)
        return;
    const QString member = array->name();
    // An element's row below its array is also its index in the array. The element test keeps out
    // rows that sit below a member without being one of its entries.
    if (auto* element = qobject_cast<ObjectItem*>(item);
        element && element->isElement() && element->member()->kind == MemberKind_ObjectArray)
        emit remove_object_requested(array->owner(), member, element->row());
    else if (auto* structure = qobject_cast<StructItem*>(item); structure && structure->isElement())
        emit remove_struct_requested(array->owner(), member, structure->row());
}

void DefaultDataView::updateFromData(const Object& object)
{
    auto model = std::make_unique<ExplorerModel>(object);
    // The tree moves to the new model before the assignment below destroys the previous one, so it
    // is never left pointing at a deleted model. The old model's connections end with it, which is
    // why each new model is connected again.
    impl_->tree->setModel(model.get());
    impl_->model = std::move(model);
    connect(impl_->model.get(), &ExplorerModel::emit_set_object_primitive_requested, this,
        &AbstractDataView::set_object_primitive_requested);
    connect(impl_->model.get(), &ExplorerModel::emit_set_struct_primitive_requested, this,
        &AbstractDataView::set_struct_primitive_requested);
}

void DefaultDataView::clearData() { }

int DefaultDataView::watchMode() const
{
    return 2;
}

void DefaultDataView::watchData(const Object&) { }

} // namespace Qvx
