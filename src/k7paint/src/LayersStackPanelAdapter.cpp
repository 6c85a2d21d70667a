/*
 * Lets the paint editor drive the views' layer stack panel through the ILayersStackPanel
 * interface. The installed factory builds the panel and wraps it in an adapter, and a call the
 * adapter forwards first looks the panel up as a LayersStackView. When the widget is gone or is of
 * another class, the call does nothing.
 */
#include "k7paint/src/LayersStackPanelAdapter.h"

#include "views/src/LayersStackState.h"
#include "views/src/LayersStackView.h"
#include "views/src/PanelFactories.h"

#include <QPointer>
#include <QWidget>

namespace Qvx {

namespace {

class LayersStackPanelAdapter : public ILayersStackPanel
{
public:
    explicit LayersStackPanelAdapter(QWidget* panel)
        : panel_(panel)
    {
    }

    QWidget* widget() override { return panel_.data(); }
    // The panel shows the edited stack's layers on its own.
    void setLayers(const Object&) override {}
    bool hasOwnController() const override { return true; }
    void saveState(const Object& stackState) override
    {
        if (LayersStackView* view = stackView())
            saveLayersState(view, stackState);
    }
    void restoreState(const Object& stackState) override
    {
        if (LayersStackView* view = stackView())
            restoreLayersState(view, stackState);
    }
    void createNewLayer() override
    {
        if (LayersStackView* view = stackView())
            view->addLayer();
    }
    // The panel has no paint effects to add.
    void createNewPaintEffect() override {}
    void dropResource(AbstractResource* resource) override
    {
        if (LayersStackView* view = stackView())
            view->dropResource(resource);
    }
    void dropResourceWithMask(AbstractResource* resource, const std::array<float, 3>& colour) override
    {
        if (LayersStackView* view = stackView())
            view->dropResourceWithMask(resource, PaintData::Float3(colour[0], colour[1], colour[2]));
    }

private:
    // qobject_cast gives null for a null pointer as well as for another class, so callers need
    // just one test.
    LayersStackView* stackView() const { return qobject_cast<LayersStackView*>(panel_.data()); }

    // Becomes null by itself when the widget is deleted elsewhere; the adapter never deletes it.
    QPointer<QWidget> panel_;
};

} // namespace

void installLayersStackPanel()
{
    setLayersStackPanelFactory([]() -> std::unique_ptr<ILayersStackPanel> {
        QWidget* panel = PanelFactories::instance().makeLayersStackPanel(nullptr);
        // Without a panel the editor gets a null pointer, not an adapter around nothing.
        if (!panel)
            return nullptr;
        return std::make_unique<LayersStackPanelAdapter>(panel);
    });
}

} // namespace Qvx
