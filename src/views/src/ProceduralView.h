#pragma once

#include "dataviews/src/AbstractDataView.h"

#include <memory>

namespace Qvx {

class IDynamicStrokeView;
class ITweaksView;

// The panel of one procedural material used as a paint source, a fill source or an effect (a DataProcedural):
// four collapsible groups, the attributes of the graph resource, the dynamic-stroke options, the graph's
// parameters with a presets menu, and one panel per image input. It resolves the graph named by the Object,
// builds its tweaks delegate, lists the graph's presets (choosing one is a single undo step "Preset changed"),
// and keeps the input panels and the visibility of the parameters in step with the document.
//
// The parameter, attribute and input panels and the delegate come from PanelFactories; a missing one leaves its
// group empty. The panels that host the view give it a dynamic-stroke panel and extra widgets, and forward its
// requests. GUI thread only.
class ProceduralView : public AbstractDataView
{
    Q_OBJECT

public:
    explicit ProceduralView(QWidget* parent = nullptr);
    ~ProceduralView() override;

    // Not owned (the caller parents it); shown in "Dynamic Stroke" while it reports dynamic inputs. While one of
    // its stroke wires drives the random seed, the "$randomseed" editors are disabled.
    void setDynamicStrokeView(IDynamicStrokeView* dynamicStrokeView);
    // Stacks the widgets of successive calls, in call order, between the attributes and the dynamic-stroke
    // groups. Not owned: the caller's widget becomes a child of the view.
    void insertWidget(QWidget* widget);
    // Whether the view sits inside another panel; the hosting panels set it. Reloads.
    void setEmbedded(bool embedded);
    bool isEmbedded() const;

    // The parameters panel, null until its panel is installed.
    ITweaksView* tweaksView() const;

protected:
    void updateFromData(const Object& object) override;
    void clearData() override;
    int watchMode() const override;

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace Qvx
