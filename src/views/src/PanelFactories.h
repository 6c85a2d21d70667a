#pragma once

#include "data/src/Object.h"

#include <functional>
#include <memory>

class QWidget;

namespace Qvx {

class AbstractDataView;
class IDynamicStrokeView;
class ILevelSliders;
class IProceduralInputView;
class ITavrelTweaksDelegate;
class ILayerResources;
class ILayerPresetShelf;
class ITweaksView;
class ResourceTavrel;

// The panels of the modules above that the value editors here embed: the level slider rows, the source
// parameter panels, the procedural attributes, image-input and dynamic-stroke panels, the generic tweaks panel
// and the procedural tweaks delegate. Each is made through a maker that its module installs at start-up; until
// then a maker answers null and the editor leaves that place of its form empty. Tests install fakes and call
// reset after. GUI thread only.
class PanelFactories
{
public:
    static PanelFactories& instance();

    // A row is destroyed with its widget, which the maker gives `parent`.
    std::function<ILevelSliders*(QWidget* parent)> inputSliders;
    std::function<ILevelSliders*(QWidget* parent)> outputSliders;
    // Source parameter panels of a material (one source per channel) and of a grey-level mask.
    std::function<AbstractDataView*(QWidget* parent)> materialParametersView;
    std::function<AbstractDataView*(QWidget* parent)> monoChannelParametersView;
    std::function<AbstractDataView*(QWidget* parent)> tavrelAttributesView;
    std::function<IDynamicStrokeView*(QWidget* parent)> dynamicStrokeView;
    std::function<IProceduralInputView*(QWidget* parent)> proceduralInputView;
    // `collapsed`: the state its tweak groups take when none was stored.
    std::function<ITweaksView*(QWidget* parent, bool collapsed)> tweaksView;
    std::function<std::unique_ptr<ITavrelTweaksDelegate>(const ResourceTavrel& graph, const Object& procedural)>
        tavrelTweaksDelegate;
    // The paint editor's "Layers" dock content: the layer stack panel following the edited stack.
    std::function<QWidget*(QWidget* parent)> layersStackPanel;
    // The shelf resources the layer stack panel turns into layers (null: resource drops are refused).
    std::shared_ptr<ILayerResources> layerResources;
    // Where the panel saves smart materials and smart masks (null: nothing is saved).
    std::shared_ptr<ILayerPresetShelf> layerPresetShelf;
    // Receives the channel the layer thumbnails show (the layer preview engine installs it).
    std::function<void(unsigned channelType)> layerPreviewChannelType;

    // The same makers, answering null when none is installed.
    ILevelSliders* makeInputSliders(QWidget* parent) const;
    ILevelSliders* makeOutputSliders(QWidget* parent) const;
    AbstractDataView* makeMaterialParametersView(QWidget* parent) const;
    AbstractDataView* makeMonoChannelParametersView(QWidget* parent) const;
    AbstractDataView* makeTavrelAttributesView(QWidget* parent) const;
    IDynamicStrokeView* makeDynamicStrokeView(QWidget* parent) const;
    IProceduralInputView* makeProceduralInputView(QWidget* parent) const;
    ITweaksView* makeTweaksView(QWidget* parent, bool collapsed) const;
    std::unique_ptr<ITavrelTweaksDelegate> makeTavrelTweaksDelegate(
        const ResourceTavrel& graph, const Object& procedural) const;
    QWidget* makeLayersStackPanel(QWidget* parent) const;
    // Nothing when no receiver is installed.
    void setLayerPreviewChannelType(unsigned channelType) const;

    // Uninstalls every maker.
    void reset();
};

} // namespace Qvx
