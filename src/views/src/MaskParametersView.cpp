/*
 * Shows one source editor for a tool's transparency slot inside a frame, and passes each object
 * the view receives, or a null one when it is cleared, straight to that editor.
 */
#include "views/src/MaskParametersView.h"

#include "datautils/src/UniformValue.h"
#include "utils/src/SignalConnections.h"
#include "views/src/SourceParametersView.h"

#include <QFrame>
#include <QVBoxLayout>

namespace Qvx {

struct MaskParametersView::Impl_
{
    // Not owned through Impl_: the frame is its Qt parent and deletes it along with the view's
    // other widgets.
    SourceParametersView* source = nullptr;
};

MaskParametersView::MaskParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    setObjectName(QStringLiteral("MaskParametersView"));
    resize(232, 24);
    setWindowTitle(tr("Form"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(4);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setFrameShadow(QFrame::Raised);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setObjectName(QStringLiteral("maskParameters"));
    inner->setSpacing(4);
    inner->setContentsMargins(0, 0, 0, 0);
    impl_->source = new SourceParametersView(frame);
    impl_->source->setObjectName(QStringLiteral("source"));
    inner->addWidget(impl_->source);
    connectSignalsByName(impl_->source, this);
    // The slot is fixed here once, so updateFromData can hand over the whole tool and the editor
    // looks up the transparency source in it.
    impl_->source->setSourceSlot(transparentSourceKey, tr("Alpha"), false);
}

MaskParametersView::~MaskParametersView() = default;

void MaskParametersView::updateFromData(const Object& object)
{
    impl_->source->setData(object);
}

void MaskParametersView::clearData()
{
    impl_->source->setData(Object());
}

} // namespace Qvx
