#pragma once

// Action stacks and the actions they hold: the base of every action, the labelled actions (anchor points,
// fills, action folders), the filters (colour selection, comparison, levels, procedural), and the selection
// tree of a material stack, whose nodes are masks made of action stacks that actions can be restricted to.

#include "paintdata/src/DataChannelType.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSharedValues.h"
#include "paintdata/src/DataSources.h"
#include "paintdata/src/PaintDataClassMacros.h"

namespace Qvx {
namespace PaintData {

class DataActionBase;
class DataSelectionNode;

// clang-format off
#define QVX_DATA_STACK_ACTIONS_FIELDS_(F) \
    F(DataPointerArray<DataActionBase>, items, 0)
#define QVX_DATA_SELECTION_NODE_FIELDS_(F) \
    F(DataPointer<DataStackActions>, actions, 0) \
    F(DataPointerArray<DataSelectionNode>, children, 0) \
    F(DataMaskInitial, maskInitial, 0)
#define QVX_DATA_ACTION_BASE_FIELDS_(F) \
    F(bool, enabled, 0) \
    F(std::uint32_t, channelTypes, 0) \
    F(DataWeakRef<DataSelectionNode>, selection, 0) \
    F(std::uint32_t, tags, 0)
#define QVX_DATA_ACTION_SEPARATOR_FIELDS_(F) \
    F(ByteArray, label, 0)
#define QVX_DATA_2D_TRANSFORMATION_FIELDS_(F) \
    F(Float2, translation, 0) \
    F(float, rotation, 0) \
    F(Float2, scale, 0) \
    F(Float2, GUIPivot, 0) \
    F(bool, GUIScaleRatioLocked, 0)
#define QVX_DATA_ACTION_FILL_FIELDS_(F) \
    F(DataPointerArray<DataSourceBase>, sources, 0) \
    F(DataProjection, projection, 0) \
    F(Data2DTransformation, uvTransformation0, 0) \
    F(Data2DTransformation, uvTransformation1, 0) \
    F(Float3, dddPosition, 0) \
    F(Float3, dddEulerAngles, 0) \
    F(Float3, dddSize, 0) \
    F(DataProjection3DWrap, dddWrap, 0) \
    F(DataImageFiltering, filtering, 0) \
    F(DataSamplingWrap, uvSamplingWrap, 0) \
    F(float, sideHardness, 0) \
    F(DataArray<DataBlending>, perChannelBlending, 0) \
    F(bool, depthCulling, 0) \
    F(float, depthCullingHardness, 0) \
    F(bool, backfaceCulling, 0) \
    F(float, backfaceCullingAngle, 0) \
    F(float, backfaceCullingHardness, 0)
#define QVX_DATA_ACTION_GROUP_FIELDS_(F) \
    F(DataPointer<DataStackActions>, subStack, 0) \
    F(DataArray<DataBlending>, perChannelBlending, 0)
#define QVX_DATA_ACTION_FILTER_COLOR_SELECTION_FIELDS_(F) \
    F(Float3, outputColor, 0) \
    F(DataPointer<DataBitmap>, sourceBitmap, 0) \
    F(DataArray<DataColor>, selectedColors, 0) \
    F(float, tolerance, 0) \
    F(float, hardness, 0)
#define QVX_DATA_ACTION_FILTER_COMPARE_OP_FIELDS_(F) \
    F(DataCompareOperand, operandLeft, 0) \
    F(DataCompareOperand, operandRight, 0) \
    F(DataCompareOperation, operation, 0) \
    F(float, tolerance, 0) \
    F(float, hardness, 0) \
    F(float, constantValue, 0) \
    F(DataChannelType, layerChannel, 0) \
    F(DataArray<DataBlending>, perChannelBlending, 0)
#define QVX_DATA_ACTION_FILTER_LEVELS_FIELDS_(F) \
    F(DataPointer<DataLevels>, levels, 0)
#define QVX_DATA_ACTION_FILTER_PROCEDURAL_FIELDS_(F) \
    F(DataPointer<DataProcedural>, procedural, 0) \
    F(DataArray<DataProceduralInput>, inputs, 0) \
    F(ByteArray, inputMask, 0)
// clang-format on

// An ordered list of actions, from the bottom of the stack (index 0) to the top. The first action is the
// base of the content: a paint layer whose first action is a fill is a fill layer.
class DataStackActions : public DataObjectBase
{
    QVX_DATA_CLASS(DataStackActions)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_STACK_ACTIONS_FIELDS_)
};

// One node of the selection tree of a material stack: a mask built by its own action stack from
// `maskInitial`, with sub-selections below it.
class DataSelectionNode : public DataObjectBase
{
    QVX_DATA_CLASS(DataSelectionNode)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_SELECTION_NODE_FIELDS_)
};

// What every action has: whether it renders, the mask of the channels it acts on, the selection node it is
// restricted to (by uid, 0 for none) and DataActionTag bits.
class DataActionBase : public DataObjectBase
{
    QVX_DATA_CLASS(DataActionBase)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_BASE_FIELDS_)
};

// An action with a label: a labelled separator on its own, and the base of anchors, fills, groups and filters.
class DataActionSeparator : public DataActionBase
{
    QVX_DATA_CLASS(DataActionSeparator)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_SEPARATOR_FIELDS_)
};

// A named place in a stack whose content reference sources elsewhere use.
class DataActionAnchor : public DataActionSeparator
{
    QVX_DATA_CLASS(DataActionAnchor)
};

// A 2D transformation of UV coordinates (rotation in radians), with the pivot and ratio lock of its editor.
class Data2DTransformation : public DataContentBase
{
    QVX_DATA_CLASS(Data2DTransformation)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_2D_TRANSFORMATION_FIELDS_)
};

// Fills the action's channels from its sources through a projection. `backfaceCullingAngle` is stored as
// degrees divided by 180.
class DataActionFill : public DataActionSeparator
{
    QVX_DATA_CLASS(DataActionFill)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_FILL_FIELDS_)
};

// A folder of actions with its own blending per channel.
class DataActionGroup : public DataActionSeparator
{
    QVX_DATA_CLASS(DataActionGroup)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_GROUP_FIELDS_)
};

// The common base of the filters; a concrete class with no member of its own.
class DataActionFilterBase : public DataActionSeparator
{
    QVX_DATA_CLASS(DataActionFilterBase)
};

// A mask made from the colours of a bitmap.
class DataActionFilterColorSelection : public DataActionFilterBase
{
    QVX_DATA_CLASS(DataActionFilterColorSelection)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_FILTER_COLOR_SELECTION_FIELDS_)
};

// A mask from comparing two operands; `layerChannel` is one channel-type bit.
class DataActionFilterCompareOp : public DataActionFilterBase
{
    QVX_DATA_CLASS(DataActionFilterCompareOp)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_FILTER_COMPARE_OP_FIELDS_)
};

// A levels adjustment.
class DataActionFilterLevels : public DataActionFilterBase
{
    QVX_DATA_CLASS(DataActionFilterLevels)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_FILTER_LEVELS_FIELDS_)
};

// A filter computed by a procedural material, fed with the image inputs listed in `inputs`.
class DataActionFilterProcedural : public DataActionFilterBase
{
    QVX_DATA_CLASS(DataActionFilterProcedural)
    QVX_PAINTDATA_MEMBERS(QVX_DATA_ACTION_FILTER_PROCEDURAL_FIELDS_)
};

} // namespace PaintData
} // namespace Qvx
