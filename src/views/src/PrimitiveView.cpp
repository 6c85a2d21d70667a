/*
 * Shows one named member of an object through an exchangeable editor and sends the user's changes
 * on as requests. updateFromData passes the stored value to the editor with its signals blocked;
 * onEditorValueChanged takes the other direction. The view owns the editor, and both directions
 * use the same stored member name.
 */
#include "views/src/PrimitiveView.h"

#include "data/src/DataException.h"
#include "dataviews/src/DataViewsConstants.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/PrimitiveEditor.h"
#include "views/src/ViewsLogChannels.h"

#include <QVBoxLayout>

namespace Qvx {

struct PrimitiveView::Impl_
{
    std::unique_ptr<PrimitiveEditor> editor;
    std::string memberName;
    QVBoxLayout* layout = nullptr;
};

PrimitiveView::PrimitiveView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->layout = new QVBoxLayout(this);
    impl_->layout->setContentsMargins(0, 0, 0, 0);
}

// The editor goes first: its widget sits in this view's layout and must leave it before the base tears down.
PrimitiveView::~PrimitiveView()
{
    impl_->editor.reset();
}

PrimitiveEditor* PrimitiveView::editor() const
{
    return impl_->editor.get();
}

QString PrimitiveView::memberName() const
{
    return QString::fromStdString(impl_->memberName);
}

void PrimitiveView::setEditor(const QString& memberName, PrimitiveEditor* editor)
{
    // Set first, so the reload in the other overload already reads the new member. A null editor
    // changes only the name.
    impl_->memberName = memberName.toStdString();
    if (editor)
        setEditor(editor);
}

void PrimitiveView::setEditor(PrimitiveEditor* editor)
{
    if (impl_->editor)
        impl_->layout->removeWidget(impl_->editor->widget());
    // Resetting a unique_ptr to the pointer it already holds would delete the editor still in use.
    if (impl_->editor.get() != editor)
        impl_->editor.reset(editor);
    if (!editor)
        return;
    impl_->layout->addWidget(editor->widget());
    // Setting the same editor again must not connect it twice, or one edit would send two
    // requests.
    connect(editor, &PrimitiveEditor::valueChanged, this, &PrimitiveView::onEditorValueChanged, Qt::UniqueConnection);
    reloadData();
}

void PrimitiveView::onEditorValueChanged(Primitive value)
{
    try {
        const Object object = data();
        if (object.isValid() && object.findMember(impl_->memberName))
            emit set_object_primitive_requested(object, memberName(), value);
    } catch (const DataException& error) {
        logCaught(kPrimitiveViewLog, __FILE__, __LINE__, error);
    }
}

void PrimitiveView::updateFromData(const Object& object)
{
    if (!impl_->editor)
        return;
    try {
        const SignalsBlocker blocker(impl_->editor.get());
        if (object.findMember(impl_->memberName))
            impl_->editor->setValue(object.getPrimitive(impl_->memberName));
    } catch (const DataException& error) {
        logCaught(kPrimitiveViewLog, __FILE__, __LINE__, error);
    }
}

// The editor keeps its last value; edits made meanwhile are dropped by the validity check in
// onEditorValueChanged.
void PrimitiveView::clearData() { }

int PrimitiveView::watchMode() const
{
    return 1;
}

} // namespace Qvx
