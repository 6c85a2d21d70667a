#include "views/src/MaskOperations.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSources.h"
#include "views/src/AnchorReferences.h"
#include "views/src/LayersStackView.h"
#include "views/src/ViewsLogChannels.h"

namespace Qvx {

namespace {

const QString kMaskActions = QStringLiteral("maskActions");
const QString kMaskInitial = QStringLiteral("maskInitial");

bool hasMaskSlot(const Object& layer)
{
    return LayerPresenter(layer).isValid() && layer.findMember("maskActions");
}

int maskInitialOf(const Object& layer)
{
    return layer.getPrimitive("maskInitial").enumValue().value;
}

} // namespace

Object newMaskStack(DataContext& context)
{
    Object stack = context.createObject("DataStackActions");
    stack.appendObject("items", createActionGroup(context, true, true));
    return stack;
}

Object replaceMask(const Object& layer, LayersStackView* panel, int initial)
{
    Object mask;
    try {
        if (!hasMaskSlot(layer))
            return Object();
        mask = newMaskStack(*layer.context());
        emit panel->set_object_requested(layer, kMaskActions, mask);
        if (maskInitialOf(layer) != initial)
            emit panel->set_object_primitive_requested(layer, kMaskInitial, Primitive(PaintData::EnumBase(initial)));
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
    return mask;
}

Object addMask(const Object& layer, LayersStackView* panel, int initial)
{
    emit panel->startMacro(QStringLiteral("Add mask"));
    const Object mask = replaceMask(layer, panel, initial);
    emit panel->endMacro();
    if (mask.isValid()) {
        panel->selectItem(SelectionItem(layer, 1), 2);
        setToolColorForMask(initial);
    }
    return mask;
}

void setToolColorForMask(int initial)
{
    const float v = initial == PaintData::DataMaskInitial_All ? 0.0f : 1.0f;
    const Primitive colour(PaintData::Float3 { v, v, v });
    const Object tool = K7AppState::instance()->editedAction();
    const ToolPresenter presenter(tool);
    if (presenter.isBrushTool()) {
        if (!presenter.sourcesSlot().isValid())
            return;
        auto [first, end] = presenter.sources();
        if (first != end && (*first).is<PaintData::DataSourceUniform>()) {
            Object source = *first;
            source.setPrimitive("color", colour);
        }
    } else if (presenter.toolType() == ToolPresenter::Decal && tool.arraySize("hits") > 0) {
        tool.getStructAt("hits", 0).setPrimitive("color", colour);
    }
}

void clearMask(const Object& layer, LayersStackView* panel)
{
    if (!hasMaskSlot(layer))
        return;
    emit panel->startMacro(QStringLiteral("Clear mask"));
    Object mask;
    try {
        mask = newMaskStack(*layer.context());
        detachStackLinks(layer.getObject("maskActions"), panel);
        emit panel->set_object_requested(layer, kMaskActions, mask);
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
    emit panel->endMacro();
    if (mask.isValid())
        panel->selectItem(SelectionItem(layer, 1), 2);
}

void removeMask(const Object& layer, LayersStackView* panel)
{
    if (!hasMaskSlot(layer) || !layer.getObject("maskActions").isValid())
        return;
    emit panel->startMacro(QStringLiteral("Remove mask"));
    try {
        detachStackLinks(layer.getObject("maskActions"), panel);
        emit panel->set_object_requested(layer, kMaskActions, Object());
        if (maskInitialOf(layer) != PaintData::DataMaskInitial_All)
            emit panel->set_object_primitive_requested(
                layer, kMaskInitial, Primitive(PaintData::EnumBase(PaintData::DataMaskInitial_All)));
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
    emit panel->endMacro();
}

void invertMaskBackground(const Object& layer, LayersStackView* panel)
{
    if (!hasMaskSlot(layer))
        return;
    emit panel->set_object_primitive_requested(
        layer, kMaskInitial, Primitive(PaintData::EnumBase(maskInitialOf(layer) == 0 ? 1 : 0)));
}

void setMaskEnabled(const Object& layer, LayersStackView* panel, bool enabled)
{
    if (!LayerPresenter(layer).isValid() || layer.getPrimitive("maskEnabled").boolValue() == enabled)
        return;
    emit panel->startMacro(enabled ? QStringLiteral("Enable mask") : QStringLiteral("Disable mask"));
    emit panel->set_object_primitive_requested(layer, QStringLiteral("maskEnabled"), Primitive(enabled));
    emit panel->endMacro();
}

void invertMask(const Object& stack, LayersStackView* panel)
{
    emit panel->startMacro(QStringLiteral("Invert mask"));
    emit panel->invert_mask_requested(stack);
    emit panel->endMacro();
}

} // namespace Qvx
