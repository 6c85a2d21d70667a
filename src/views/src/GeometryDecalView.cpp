/*
 * Lays out the fill panel and leaves its behaviour to the base class. The constructor passes the
 * parent and a log channel to DecalViewBase, and setupUi then places the widgets held in the
 * inherited DecalControls in a two-column grid, labels on the left. The class adds no state of its
 * own.
 */
#include "views/src/GeometryDecalView.h"

#include "views/src/PrimitiveView.h"
#include "views/src/ViewsLogChannels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

namespace Qvx {

namespace {

void setupUi(GeometryDecalView* view, detail::DecalControls& controls)
{
    // Set only when still empty, so a name given earlier is kept.
    if (view->objectName().isEmpty())
        view->setObjectName(QStringLiteral("GeometryDecalView"));
    view->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    view->setMinimumSize(256, 200);
    auto* verticalLayout = new QVBoxLayout(view);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(4);
    verticalLayout->setContentsMargins(4, 4, 4, 4);
    auto* gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    verticalLayout->addLayout(gridLayout);
    // The expanding spacer takes the spare height, which keeps the grid at the top of the panel.
    verticalLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Has to come before the rows below, which place the buttons and the colour widget held in
    // controls.
    controls.setup(view, "GeometryDecalView");
    auto* label_2 = new QLabel(GeometryDecalView::tr("Fill mode"), view);
    label_2->setObjectName(QStringLiteral("label_2"));
    gridLayout->addWidget(label_2, 0, 0);
    auto* horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    for (QToolButton* button : { controls.triangle, controls.polygon, controls.element, controls.uvchunk })
        horizontalLayout->addWidget(button);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout->addLayout(horizontalLayout, 0, 1);
    auto* label = new QLabel(GeometryDecalView::tr("Color"), view);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 1, 0);
    auto* horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->addWidget(controls.color);
    gridLayout->addLayout(horizontalLayout_2, 1, 1);
    view->setWindowTitle(GeometryDecalView::tr("Form"));
    // Matches slots to children by object name, so it runs last, when the children are named and
    // belong to the view.
    QMetaObject::connectSlotsByName(view);
}

} // namespace

GeometryDecalView::GeometryDecalView(QWidget* parent)
    : DecalViewBase(parent, kDecalViewLog)
{
    setupUi(this, controls_);
}

GeometryDecalView::~GeometryDecalView() = default;

} // namespace Qvx
