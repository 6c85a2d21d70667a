/*
 * Holds replaceable makers for panels and gives callers one method per kind to create them
 * through. Each creation method goes through one helper that yields null when its maker is not
 * set, so callers have to be ready for null. The makers are shared through a single instance, and
 * reset() replaces them all at once.
 */
#include "views/src/PanelFactories.h"

#include "views/src/IDynamicStrokeView.h"
#include "views/src/ILevelSliders.h"
#include "views/src/IProceduralInputView.h"
#include "views/src/ITavrelTweaksDelegate.h"
#include "views/src/ITweaksView.h"

namespace Qvx {

namespace {

template <typename Maker, typename... Args> auto makeOrNull(const Maker& maker, Args&&... args)
{
    using Result = decltype(maker(std::forward<Args>(args)...));
    return maker ? maker(std::forward<Args>(args)...) : Result {};
}

} // namespace

PanelFactories& PanelFactories::instance()
{
    // Built at the first call and shared by all callers, so a maker set in one place takes effect
    // everywhere.
    static PanelFactories factories;
    return factories;
}

ILevelSliders* PanelFactories::makeInputSliders(QWidget* parent) const
{
    return makeOrNull(inputSliders, parent);
}

ILevelSliders* PanelFactories::makeOutputSliders(QWidget* parent) const
{
    return makeOrNull(outputSliders, parent);
}

AbstractDataView* PanelFactories::makeMaterialParametersView(QWidget* parent) const
{
    return makeOrNull(materialParametersView, parent);
}

AbstractDataView* PanelFactories::makeMonoChannelParametersView(QWidget* parent) const
{
    return makeOrNull(monoChannelParametersView, parent);
}

AbstractDataView* PanelFactories::makeTavrelAttributesView(QWidget* parent) const
{
    return makeOrNull(tavrelAttributesView, parent);
}

IDynamicStrokeView* PanelFactories::makeDynamicStrokeView(QWidget* parent) const
{
    return makeOrNull(dynamicStrokeView, parent);
}

IProceduralInputView* PanelFactories::makeProceduralInputView(QWidget* parent) const
{
    return makeOrNull(proceduralInputView, parent);
}

ITweaksView* PanelFactories::makeTweaksView(QWidget* parent, bool collapsed) const
{
    return makeOrNull(tweaksView, parent, collapsed);
}

std::unique_ptr<ITavrelTweaksDelegate> PanelFactories::makeTavrelTweaksDelegate(
    const ResourceTavrel& graph, const Object& procedural) const
{
    return makeOrNull(tavrelTweaksDelegate, graph, procedural);
}

QWidget* PanelFactories::makeLayersStackPanel(QWidget* parent) const
{
    return makeOrNull(layersStackPanel, parent);
}

void PanelFactories::setLayerPreviewChannelType(unsigned channelType) const
{
    // Unlike the creation methods this has nothing to return, so without a handler the call simply
    // does nothing.
    if (layerPreviewChannelType)
        layerPreviewChannelType(channelType);
}

// Assigning a fresh object puts every member back to its initial state, so a member added later is
// covered too. Panels already created are not touched.
void PanelFactories::reset()
{
    *this = PanelFactories();
}

} // namespace Qvx
