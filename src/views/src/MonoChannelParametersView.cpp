/*
 * Builds a frame with a single source panel inside it and passes the data object on to that panel.
 * Updates go through a validity check first, while clearing hands the panel an empty object.
 */
#include "views/src/MonoChannelParametersView.h"

#include "datautils/src/ToolPresenter.h"
#include "utils/src/SignalConnections.h"
#include "views/src/SourceParametersView.h"

#include <QVBoxLayout>

namespace Qvx {

struct MonoChannelParametersView::Impl_
{
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFrame* grayscaleSource = nullptr;
    QVBoxLayout* grayscaleSourceLayout = nullptr;
    SourceParametersView* source = nullptr;
};

MonoChannelParametersView::MonoChannelParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    setObjectName(QStringLiteral("MonoChannelParametersView"));
    resize(247, 37);
    setContextMenuPolicy(Qt::NoContextMenu);
    setWindowTitle(tr("Form"));
    impl_->verticalLayout_2 = new QVBoxLayout(this);
    impl_->verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    impl_->verticalLayout_2->setSpacing(4);
    impl_->verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    impl_->grayscaleSource = new QFrame(this);
    impl_->grayscaleSource->setObjectName(QStringLiteral("grayscaleSource"));
    impl_->grayscaleSource->setFrameShape(QFrame::StyledPanel);
    impl_->grayscaleSource->setFrameShadow(QFrame::Raised);
    impl_->verticalLayout_2->addWidget(impl_->grayscaleSource);
    impl_->grayscaleSourceLayout = new QVBoxLayout(impl_->grayscaleSource);
    impl_->grayscaleSourceLayout->setObjectName(QStringLiteral("grayscaleSourceLayout"));
    impl_->grayscaleSourceLayout->setContentsMargins(0, 0, 0, 0);

    // Created as a child of this view, the panel becomes a child of the frame once it is added to
    // the frame's layout.
    impl_->source = new SourceParametersView(this);
    impl_->source->setSourceSlot(UniformValue::channelDefault(0), QStringLiteral("grayscale"), true);
    impl_->grayscaleSourceLayout->addWidget(impl_->source);
    // Runs last, because it needs the inner panel to exist.
    connectSignalsByName(impl_->source, this);
}

// Defaulted here because the unique_ptr needs the complete Impl_ to delete it, and the header only
// declares that type.
MonoChannelParametersView::~MonoChannelParametersView() = default;

SourceParametersView* MonoChannelParametersView::sourceView() const
{
    return impl_->source;
}

void MonoChannelParametersView::updateFromData(const Object& object)
{
    // The presenter serves only as a test; the inner panel gets the object itself. When the test
    // fails, the panel keeps its previous data rather than being emptied.
    if (ToolPresenter(object).isValid())
        impl_->source->setData(object);
}

void MonoChannelParametersView::clearData()
{
    impl_->source->setData(Object());
}

int MonoChannelParametersView::watchMode() const
{
    return 0;
}

} // namespace Qvx
