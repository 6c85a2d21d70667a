/*
 * Arranges the controls that DecalViewBase holds into a single row: four mode buttons, then the
 * colour. Only the layout is done here; the data handling is left to the base class.
 */
#include "views/src/ToolBarDecalParametersView.h"

#include "views/src/PrimitiveView.h"
#include "views/src/ViewsLogChannels.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace Qvx {

namespace {

void setupUi(ToolBarDecalParametersView* view, detail::DecalControls& controls)
{
    if (view->objectName().isEmpty())
        view->setObjectName(QStringLiteral("ToolBarDecalParametersView"));
    view->resize(168, 22);
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto* horizontalLayout = new QHBoxLayout(view);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 6, 0);
    // Has to come before the loop, which reads the button pointers out of controls.
    controls.setup(view, "ToolBarDecalParametersView");
    for (QToolButton* button : { controls.triangle, controls.polygon, controls.element, controls.uvchunk })
        horizontalLayout->addWidget(button);
    controls.color->setMinimumWidth(70);
    horizontalLayout->addWidget(controls.color);
    view->setWindowTitle(ToolBarDecalParametersView::tr("Form"));
    // Called from the constructor's body, when the base is complete and the controls are children
    // of the view. The class declares no slots of its own, so matches come from its bases.
    QMetaObject::connectSlotsByName(view);
}

} // namespace

ToolBarDecalParametersView::ToolBarDecalParametersView(QWidget* parent)
    : DecalViewBase(parent, kToolbarDecalParametersViewLog)
{
    setupUi(this, controls_);
}

ToolBarDecalParametersView::~ToolBarDecalParametersView() = default;

} // namespace Qvx
