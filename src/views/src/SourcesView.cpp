/*
 * Shows an object's sources in one of two ready-made panels and keeps the other one hidden and
 * empty. The constructor builds both panels, hides them and connects their signals to this view.
 * Each update then reads the application's edition target, gives the object to the matching panel
 * and a null Object to the other. The target is read only during an update, so a change of target
 * shows once the data is loaded again.
 */
#include "views/src/SourcesView.h"

#include "datautils/src/EditionTargetPresenter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "utils/src/SignalConnections.h"
#include "views/src/PanelFactories.h"

#include <QVBoxLayout>

namespace Qvx {

struct SourcesView::Impl_
{
    QVBoxLayout* verticalLayout = nullptr;
    AbstractDataView* materialView = nullptr;
    AbstractDataView* grayscaleView = nullptr;

    void setupUi(SourcesView* view)
    {
        if (view->objectName().isEmpty())
            view->setObjectName(QStringLiteral("SourcesView"));
        view->resize(759, 567);
        view->setContextMenuPolicy(Qt::NoContextMenu);
        verticalLayout = new QVBoxLayout(view);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        verticalLayout->setContentsMargins(0, 0, 0, 0);
        // The factory may answer null; the null is passed on and stored, so later code tests the
        // pointer before using it. Panels that exist are stacked in call order, material above
        // grey-level.
        const auto panel = [&](AbstractDataView* made, const char* name) {
            if (made) {
                made->setObjectName(QLatin1String(name));
                made->setFrameShape(QFrame::StyledPanel);
                made->setFrameShadow(QFrame::Raised);
                verticalLayout->addWidget(made);
            }
            return made;
        };
        materialView = panel(PanelFactories::instance().makeMaterialParametersView(view), "materialView");
        grayscaleView = panel(PanelFactories::instance().makeMonoChannelParametersView(view), "grayscaleView");
        view->setWindowTitle(SourcesView::tr("Form"));
        QMetaObject::connectSlotsByName(view);
    }

    // Gives `object` to the panel (null when absent) and shows it exactly when `shown`.
    static void show(AbstractDataView* panel, const Object& object, bool shown)
    {
        if (!panel)
            return;
        panel->setData(object);
        panel->setVisible(shown);
    }
};

SourcesView::SourcesView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    impl_->setupUi(this);
    for (AbstractDataView* panel : { impl_->materialView, impl_->grayscaleView }) {
        if (!panel)
            continue;
        // Stays hidden until an update has chosen a panel; otherwise both would show together,
        // without data.
        panel->hide();
        connectSignalsByName(panel, this);
    }
}

SourcesView::~SourcesView() = default;

AbstractDataView* SourcesView::materialView() const
{
    return impl_->materialView;
}

AbstractDataView* SourcesView::grayscaleView() const
{
    return impl_->grayscaleView;
}

void SourcesView::updateFromData(const Object& object)
{
    const EditionTargetPresenter target(K7AppState::instance()->editionTarget());
    // An invalid target is not asked about masks and counts as outside one, which makes the
    // material panel the fallback.
    const bool mask = target.isValid() && target.isInMask();
    // The grey-level panel first: the panel that is hidden drops its Object before the other one takes it.
    Impl_::show(impl_->grayscaleView, mask ? object : Object(), mask);
    Impl_::show(impl_->materialView, mask ? Object() : object, !mask);
}

void SourcesView::clearData()
{
    // Both panels let go of their object, whichever is shown; their visibility stays as the last
    // update left it.
    for (AbstractDataView* panel : { impl_->grayscaleView, impl_->materialView })
        if (panel)
            panel->setData(Object());
}

int SourcesView::watchMode() const
{
    return 0;
}

} // namespace Qvx
