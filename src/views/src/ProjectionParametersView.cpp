/*
 * Shows how a tool's projection repeats and writes the user's choice back to the tool.
 * updateFromData reads the mode through a ToolPresenter and loads the selector silently; a choice
 * in the selector comes back through onTilingChanged, which sets the property on the current
 * object.
 */
#include "views/src/ProjectionParametersView.h"

#include "data/src/DataException.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "paintdata/src/DataEnums.h"
#include "utils/src/SignalsBlocker.h"
#include "views/src/TilingSelection.h"
#include "views/src/ViewsLogChannels.h"

#include <QVBoxLayout>

namespace Qvx {

struct ProjectionParametersView::Impl_
{
    TilingSelection* tiling = nullptr;
};

ProjectionParametersView::ProjectionParametersView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    setObjectName(QStringLiteral("projectionParametersView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    impl_->tiling = new TilingSelection(this);
    layout->addWidget(impl_->tiling);
    connect(impl_->tiling, &TilingSelection::tilingChanged, this, [this] { onTilingChanged(); });
}

ProjectionParametersView::~ProjectionParametersView() = default;

TilingSelection* ProjectionParametersView::tilingSelection() const
{
    return impl_->tiling;
}

void ProjectionParametersView::updateFromData(const Object& object)
{
    const ToolPresenter tool(object);
    // An invalid object leaves the page enabled; the stencil is asked about only for a valid one.
    setEnabled(!(object.isValid() && tool.sourceStencilDisabled()));
    // Keeps loading the mode from triggering onTilingChanged, which would write it straight back.
    const SignalsBlocker blocker(impl_->tiling);
    impl_->tiling->setTilingMode(tool.projSamplingWrap());
}

void ProjectionParametersView::clearData() { }

int ProjectionParametersView::watchMode() const
{
    return 0;
}

void ProjectionParametersView::onTilingChanged()
{
    Object tool = data();
    if (!tool.isValid())
        return;
    // The exception is logged here because Qt does not support exceptions that leave a slot called
    // by a signal.
    try {
        tool.setPrimitive("projSamplingWrap", Primitive(PaintData::EnumBase(impl_->tiling->tilingMode())));
    } catch (const DataException& error) {
        logCaught(kProjectionParametersViewLog, __FILE__, __LINE__, error);
    }
}

} // namespace Qvx
