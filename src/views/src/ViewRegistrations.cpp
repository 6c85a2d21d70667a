#include "views/src/ViewRegistrations.h"

#include "data/src/Object.h"

namespace Qvx {

// Each panel's view class adds its rows to DataViewFactory::instance() here as it is built, keeping this order (a class
// with two views tells them apart by predicate, the fill first):
//   DataActionPaint, DataActionEraser, DataActionPaintProj, DataActionSmudge, DataActionClone -> ToolView;
//   DataActionFill -> ActionFillView (hasToolType Fill), GeneratorView (hasToolType Generator);
//   DataMaterial -> MaterialView; DataChannel -> ChannelView; DataStackLayers -> LayersStackView;
//   DataActionDecal -> GeometryDecalView; DataActionFilterLevels -> EffectLevelsView;
//   DataActionFilterCompareOp -> EffectCompareOpView; DataActionFilterProcedural -> EffectProceduralView;
//   DataActionFilterColorSelection -> EffectColorSelectionView; DataActionAnchor -> AnchorView;
//   DataLayerBase -> LayerInstanceView.
void registerDataViews() { }

// Rows of DataViewFactory::toolBarInstance(): the five brush actions -> ToolBarBrushParametersView; DataActionDecal ->
// ToolBarDecalParametersView.
void registerToolBarViews() { }

bool hasToolType(const Object& object, ToolPresenter::ToolType type)
{
    return ToolPresenter(object).toolType() == type;
}

} // namespace Qvx
