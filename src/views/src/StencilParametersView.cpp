/*
 * Couples a tiling choice and a source panel to one brush tool. Loading a tool passes it to the
 * source panel and copies its tiling mode into the selector; a user's change of tiling travels the
 * other way, straight into the tool. Signals are blocked during loading so that the two directions
 * do not feed each other.
 */
#include "views/src/StencilParametersView.h"

#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/ToolPresenter.h"
#include "k7widgets/src/Style.h"
#include "utils/src/SignalConnections.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/SourceParametersView.h"
#include "views/src/TilingSelection.h"
#include "views/src/ViewsLogChannels.h"

#include <QVBoxLayout>

namespace Qvx {

struct StencilParametersView::Impl_
{
    QVBoxLayout* verticalLayout_3 = nullptr;
    QFrame* frame = nullptr;
    QVBoxLayout* stencilParameters = nullptr;
    TilingSelection* tiling = nullptr;
    SourceParametersView* source = nullptr;
};

StencilParametersView::StencilParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("StencilParametersView"));
    resize(477, 323);
    setWindowTitle(tr("Form"));
    impl_->verticalLayout_3 = new QVBoxLayout(this);
    impl_->verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    impl_->verticalLayout_3->setSpacing(4);
    impl_->verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    impl_->frame = new QFrame(this);
    impl_->frame->setObjectName(QStringLiteral("frame"));
    impl_->frame->setFrameShape(QFrame::StyledPanel);
    impl_->frame->setFrameShadow(QFrame::Raised);
    impl_->verticalLayout_3->addWidget(impl_->frame);
    impl_->stencilParameters = new QVBoxLayout(impl_->frame);
    impl_->stencilParameters->setObjectName(QStringLiteral("stencilParameters"));
    impl_->stencilParameters->setContentsMargins(0, 0, 0, 0);
    impl_->stencilParameters->setSpacing(Style::layoutSpacing());
    impl_->tiling = new TilingSelection(impl_->frame);
    impl_->tiling->setObjectName(QStringLiteral("tiling"));
    impl_->stencilParameters->addWidget(impl_->tiling);
    impl_->source = new SourceParametersView(impl_->frame);
    impl_->source->setObjectName(QStringLiteral("source"));
    impl_->stencilParameters->addWidget(impl_->source);

    // Lets the inner panel's requests leave through this page's signals of the same name.
    connectSignalsByName(impl_->source, this);
    impl_->source->setSourceSlot(stencilSourceKey, tr("Stencil"), false);
    // How the stencil tiles is a viewing setting of the tool: written at once, outside the history.
    connect(impl_->tiling, &TilingSelection::tilingChanged, this, [this] {
        // The tool is fetched when the signal arrives, not when the connection is made, so the
        // write goes to the tool shown at that moment. With none loaded, the choice is dropped.
        Object tool = data();
        if (!tool.isValid())
            return;
        // A failed write is logged under this page's channel; the selector is not put back to the
        // earlier mode.
        runLoggingFailure(kStencilParamsViewLog, __FILE__, __LINE__, [&] {
            tool.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(impl_->tiling->tilingMode())));
        });
    });
}

StencilParametersView::~StencilParametersView() = default;

TilingSelection* StencilParametersView::tiling() const
{
    return impl_->tiling;
}

SourceParametersView* StencilParametersView::sourceView() const
{
    return impl_->source;
}

// The source panel gets the object before the enabled test, so it follows the current tool even on
// a disabled page.
void StencilParametersView::updateFromData(const Object& object)
{
    impl_->source->setData(object);
    const ToolPresenter presenter(object);
    // A null object leaves the page enabled, and its stencil state is not queried.
    const bool enabled = !(object.isValid() && presenter.sourceStencilDisabled());
    setEnabled(enabled);
    // A disabled page keeps showing its previous mode.
    if (!enabled)
        return;
    // Without the blocker, setting the mode could emit tilingChanged, and the handler would write
    // the value just read back into the tool.
    const SignalsBlocker blocker(impl_->tiling);
    impl_->tiling->setTilingMode(presenter.projSamplingWrap());
}

// Only the source panel is emptied; the tiling selector keeps its last mode. A change made there
// finds no valid tool and writes nothing.
void StencilParametersView::clearData()
{
    impl_->source->setData(Object());
}

int StencilParametersView::watchMode() const
{
    return 0;
}

} // namespace Qvx
