#include "views/src/LayerView.h"

#include "data/src/DataException.h"
#include "datautils/src/LayerPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "utils/src/SignalConnections.h"
#include "views/src/ActionsStackView.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsLogChannels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>
#include <QVBoxLayout>

namespace Qvx {

struct LayerView::Impl_
{
    QFrame* contentZone = nullptr;
    QFrame* maskZone = nullptr;
    QLabel* label = nullptr;
    ActionsStackView* effects = nullptr;
    int selectedZone = ContentZone;

    // The effects of the zone the row shows selected; none for a folder.
    void showEffects(const Object& layer)
    {
        if (!effects)
            return;
        Object stack;
        try {
            if (layer.isValid() && LayerPresenter(layer).layerType() != LayerPresenter::Folder) {
                const char* member = selectedZone == MaskZone ? "maskActions" : "actions";
                if (layer.findMember(member))
                    stack = layer.getObject(member);
            }
        } catch (const DataException& error) {
            logCaught(kLayerViewLog, __FILE__, __LINE__, error);
        }
        if (stack != effects->data())
            effects->setData(stack);
    }

    void showSelection()
    {
        for (QFrame* zone : { contentZone, maskZone }) {
            const bool selected = (zone == maskZone) == (selectedZone == MaskZone);
            if (zone->property("selectedZone").toBool() == selected)
                continue;
            zone->setProperty("selectedZone", selected);
            zone->style()->unpolish(zone);
            zone->style()->polish(zone);
        }
    }
};

LayerView::LayerView(QWidget* parent)
    : AbstractDataView(parent)
    , impl_(std::make_unique<Impl_>())
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* layout = new QHBoxLayout();
    rows->addLayout(layout);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(4);
    impl_->contentZone = new QFrame(this);
    impl_->contentZone->setObjectName(QStringLiteral("contentZone"));
    impl_->contentZone->setFixedSize(28, 28);
    impl_->contentZone->setFrameShape(QFrame::Box);
    impl_->maskZone = new QFrame(this);
    impl_->maskZone->setObjectName(QStringLiteral("maskZone"));
    impl_->maskZone->setFixedSize(28, 28);
    impl_->maskZone->setFrameShape(QFrame::Box);
    impl_->maskZone->hide();
    impl_->label = new QLabel(this);
    impl_->label->setObjectName(QStringLiteral("label"));
    layout->addWidget(impl_->contentZone);
    layout->addWidget(impl_->maskZone);
    layout->addWidget(impl_->label, 1);
    // Inside the panel the row lists its effects under its line, their requests leaving through the row.
    if (auto* panel = qobject_cast<LayersStackView*>(parent)) {
        auto* actionsLayout = new QVBoxLayout();
        actionsLayout->setObjectName(QStringLiteral("actionsLayout"));
        actionsLayout->setContentsMargins(0, 0, 0, 0);
        impl_->effects = new ActionsStackView(panel, nullptr);
        actionsLayout->addWidget(impl_->effects);
        rows->addLayout(actionsLayout);
        connectSignalsByName(impl_->effects, this);
        connect(impl_->effects, &ActionsStackView::selectStackRequested, this, [this, panel] {
            try {
                panel->selectItem(SelectionItem(data(), impl_->selectedZone), 0);
            } catch (const DataException& error) {
                logCaught(kLayerViewLog, __FILE__, __LINE__, error);
            }
        });
    }
    impl_->showSelection();
}

LayerView::~LayerView() = default;

int LayerView::selectedZone() const
{
    return impl_->selectedZone;
}

void LayerView::setSelectedPart(int part)
{
    impl_->selectedZone = part == MaskZone && !impl_->maskZone->isHidden() ? MaskZone : ContentZone;
    impl_->showSelection();
    impl_->showEffects(data());
}

void LayerView::onLayerClicked(const QMouseEvent* event)
{
    if (!event)
        return;
    const QPoint at = impl_->maskZone->mapFrom(this, event->pos());
    setSelectedPart(impl_->maskZone->rect().contains(at) ? MaskZone : ContentZone);
}

void LayerView::updateFromData(const Object& object)
{
    try {
        const LayerPresenter layer(object);
        impl_->label->setText(layer.label());
        impl_->maskZone->setVisible(layer.hasMask());
        if (!layer.hasMask())
            setSelectedPart(ContentZone);
        impl_->showEffects(object);
    } catch (const DataException& error) {
        logCaught(kLayerViewLog, __FILE__, __LINE__, error);
    }
}

void LayerView::clearData()
{
    impl_->label->clear();
    impl_->showEffects(Object());
}

int LayerView::watchMode() const
{
    return 1;
}

} // namespace Qvx
