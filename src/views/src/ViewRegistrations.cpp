/*
 * Connects data classes and panel interfaces to the widgets that show them. registerDataViews and
 * registerToolBarViews fill two separate DataViewFactory instances, so the same action class can
 * have one view in a panel and another in the tool bar. installPanelFactories fills the
 * PanelFactories singleton with functions that create panels, so that code using it need not know
 * the concrete classes. Each of the three has to run before the views it provides are requested.
 * hasToolType is the test that tells apart the two views of a fill action.
 */
#include "views/src/ViewRegistrations.h"

#include "data/src/Object.h"
#include "dataviews/src/DataViewFactory.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataBrushActions.h"
#include "paintdata/src/DataDocument.h"
#include "paintdata/src/DataLayers.h"
#include "views/src/ActionFillView.h"
#include "views/src/AnchorView.h"
#include "views/src/ChannelView.h"
#include "views/src/DynamicStrokeView.h"
#include "views/src/EffectColorSelectionView.h"
#include "views/src/EffectCompareOpView.h"
#include "views/src/EffectLevelsView.h"
#include "views/src/EffectProceduralView.h"
#include "views/src/GeneratorView.h"
#include "views/src/GeometryDecalView.h"
#include "views/src/InputSliders.h"
#include "views/src/LayerInstanceView.h"
#include "views/src/LayersStackPanel.h"
#include "views/src/LayersStackView.h"
#include "views/src/MaterialParametersView.h"
#include "views/src/MaterialView.h"
#include "views/src/MonoChannelParametersView.h"
#include "views/src/OutputSliders.h"
#include "views/src/ProceduralInputView.h"
#include "views/src/PanelFactories.h"
#include "views/src/TavrelAttributesView.h"
#include "views/src/TavrelTweaksDelegate.h"
#include "views/src/ToolBarBrushParametersView.h"
#include "views/src/ToolBarDecalParametersView.h"
#include "views/src/ToolView.h"
#include "views/src/TweaksView.h"

namespace Qvx {

// Each panel's view class adds its rows to DataViewFactory::instance() here as it is built, keeping this order (a class
// with two views tells them apart by predicate, the fill first):
//   DataActionPaint, DataActionEraser, DataActionPaintProj, DataActionSmudge, DataActionClone -> ToolView;
//   DataActionFill -> ActionFillView (hasToolType Fill), GeneratorView (hasToolType Generator);
//   DataMaterial -> MaterialView; DataChannel -> ChannelView; DataStackLayers -> LayersStackView;
//   DataActionDecal -> GeometryDecalView; DataActionFilterLevels -> EffectLevelsView;
//   DataActionFilterCompareOp -> EffectCompareOpView; DataActionFilterProcedural -> EffectProceduralView;
//   DataActionFilterColorSelection -> EffectColorSelectionView; DataActionAnchor -> AnchorView;
void registerDataViews()
{
    DataViewFactory& factory = DataViewFactory::instance();
    // The five brush actions share one view class but need a row each, because the lookup goes by
    // exact class.
    factory.registerView<ToolView, PaintData::DataActionPaint>();
    factory.registerView<ToolView, PaintData::DataActionEraser>();
    factory.registerView<ToolView, PaintData::DataActionPaintProj>();
    factory.registerView<ToolView, PaintData::DataActionSmudge>();
    factory.registerView<ToolView, PaintData::DataActionClone>();
    // Both rows for DataActionFill carry a predicate, and since an action has one tool type, at
    // most one of them holds. With a type other than Fill or Generator, neither does.
    factory.registerView<ActionFillView, PaintData::DataActionFill>(
        [](const Object& object) { return hasToolType(object, ToolPresenter::Fill); });
    factory.registerView<GeneratorView, PaintData::DataActionFill>(
        [](const Object& object) { return hasToolType(object, ToolPresenter::Generator); });
    factory.registerView<MaterialView, PaintData::DataMaterial>();
    factory.registerView<ChannelView, PaintData::DataChannel>();
    factory.registerView<AnchorView, PaintData::DataActionAnchor>();
    factory.registerView<EffectLevelsView, PaintData::DataActionFilterLevels>();
    factory.registerView<EffectProceduralView, PaintData::DataActionFilterProcedural>();
    factory.registerView<LayersStackView, PaintData::DataStackLayers>();
    factory.registerView<GeometryDecalView, PaintData::DataActionDecal>();
    factory.registerView<EffectColorSelectionView, PaintData::DataActionFilterColorSelection>();
    factory.registerView<EffectCompareOpView, PaintData::DataActionFilterCompareOp>();
    // The registry matches exact classes: every kind of layer gets the instance family.
    factory.registerView<LayerInstanceView, PaintData::DataLayerBase>();
    // A new layer class needs its own line here even if it derives from one already listed, since
    // a row for a base class does not cover it.
    factory.registerView<LayerInstanceView, PaintData::DataLayerPaintBase>();
    factory.registerView<LayerInstanceView, PaintData::DataLayerColor>();
    factory.registerView<LayerInstanceView, PaintData::DataLayerGroup>();
    factory.registerView<LayerInstanceView, PaintData::DataLayerInstance>();
}

// Rows of DataViewFactory::toolBarInstance(): the five brush actions -> ToolBarBrushParametersView; DataActionDecal ->
// ToolBarDecalParametersView.
void registerToolBarViews()
{
    // A different instance from the one used for the panels: DataActionPaint gives a ToolView
    // there and a ToolBarBrushParametersView here. Fill actions have no row in this one.
    DataViewFactory& factory = DataViewFactory::toolBarInstance();
    factory.registerView<ToolBarBrushParametersView, PaintData::DataActionPaint>();
    factory.registerView<ToolBarBrushParametersView, PaintData::DataActionEraser>();
    factory.registerView<ToolBarBrushParametersView, PaintData::DataActionPaintProj>();
    factory.registerView<ToolBarBrushParametersView, PaintData::DataActionSmudge>();
    factory.registerView<ToolBarBrushParametersView, PaintData::DataActionClone>();
    factory.registerView<ToolBarDecalParametersView, PaintData::DataActionDecal>();
}

// Each entry is a plain assignment, so calling this again replaces the creators and adds nothing
// twice. The functions capture nothing and can be called at any later time. The widgets come back
// as raw pointers: the parent passed in owns them, and with a null parent the caller does.
void installPanelFactories()
{
    PanelFactories& factories = PanelFactories::instance();
    // The stated return type turns the new widget into its interface pointer, so the caller sees
    // only ILevelSliders.
    factories.inputSliders = [](QWidget* parent) -> ILevelSliders* { return new InputSliders(parent); };
    factories.outputSliders = [](QWidget* parent) -> ILevelSliders* { return new OutputSliders(parent); };
    // The flag is the initial state of groups whose tweak has no stored "collapsedState" yet.
    factories.tweaksView = [](QWidget* parent, bool collapsed) { return new TweaksView(parent, collapsed); };
    factories.dynamicStrokeView = [](QWidget* parent) -> IDynamicStrokeView* { return new DynamicStrokeView(parent); };
    factories.tavrelAttributesView
        = [](QWidget* parent) -> AbstractDataView* { return new TavrelAttributesView(parent); };
    factories.proceduralInputView
        = [](QWidget* parent) -> IProceduralInputView* { return new ProceduralInputView(parent); };
    factories.materialParametersView
        = [](QWidget* parent) -> AbstractDataView* { return new MaterialParametersView(parent); };
    factories.monoChannelParametersView
        = [](QWidget* parent) -> AbstractDataView* { return new MonoChannelParametersView(parent); };
    // Not a widget and without a parent, so the delegate is returned in a unique_ptr and the
    // caller must keep it alive as long as a panel uses it. TweaksView holds its delegate only
    // weakly: once it is destroyed, the rows already shown stay, but the next reload leaves the
    // panel blank.
    factories.tavrelTweaksDelegate = [](const ResourceTavrel& graph, const Object& procedural) {
        return std::unique_ptr<ITavrelTweaksDelegate>(std::make_unique<TavrelTweaksDelegate>(graph, procedural));
    };
    // Made by a function and returned as a plain QWidget, so callers get no interface beyond that.
    factories.layersStackPanel = [](QWidget* parent) -> QWidget* { return createLayersStackPanel(parent); };
}

// Builds a fresh ToolPresenter for each call and keeps nothing, so the answer reflects the
// object's tool type at the time of the call.
bool hasToolType(const Object& object, ToolPresenter::ToolType type)
{
    return ToolPresenter(object).toolType() == type;
}

} // namespace Qvx
