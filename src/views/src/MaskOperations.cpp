/*
 * Creates, replaces, clears, inverts, removes and exports the mask of a layer. Changes to the
 * layer's own members go out as requests through the panel's signals, mostly between startMacro
 * and endMacro so that they form one step, while newly built stacks and effects are filled
 * directly. addMask and the source masks share replaceMask, then select the result once the macro
 * has closed. Export takes a separate path: the mask becomes a render request that MapExporter
 * saves or copies.
 */
#include "views/src/MaskOperations.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "data/src/Struct.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/LayerPresenter.h"
#include "datautils/src/MaterialPresenter.h"
#include "datautils/src/MeshMapUsage.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "dataviews/src/DataViewsConstants.h"
#include "export/src/MapExporter.h"
#include "k7applicationstate/src/K7AppState.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataEnums.h"
#include "paintdata/src/DataSources.h"
#include "renderservice/src/RenderDesc.h"
#include "resources/src/SurfaceExporter.h"
#include "resourcesview/src/StandardFilters.h"
#include "views/src/AnchorReferences.h"
#include "views/src/LayersStackView.h"
#include "views/src/ModalRunner.h"
#include "views/src/ViewsLogChannels.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Qvx {

namespace {

const QString kMaskActions = QStringLiteral("maskActions");

const QString kMaskInitial = QStringLiteral("maskInitial");

// Tests for the member, not for a mask: a layer that can carry one but has none passes. An
// operation that needs an existing mask has to check the object as well, as removeMask does.
bool hasMaskSlot(const Object& layer)
{
    return LayerPresenter(layer).isValid() && layer.findMember("maskActions");
}

int maskInitialOf(const Object& layer)
{
    return layer.getPrimitive("maskInitial").enumValue().value;
}

} // namespace

// The stack comes back unattached, and the caller puts it on a layer through a panel request. Its
// one action group comes first in "items", before whatever is appended later.
Object newMaskStack(DataContext& context)
{
    Object stack = context.createObject("DataStackActions");
    stack.appendObject("items", createActionGroup(context, true, true));
    return stack;
}

// Gives the layer a fresh stack in place of the mask it had and returns that stack, so the caller
// can go on filling it. An invalid Object means the layer has no mask slot or the stack could not
// be built. No macro is opened here; callers supply one so that the mask and its initial value
// change together.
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
    emit panel->startMacro(QCoreApplication::translate("Qvx::LayerActions", "Add mask"));
    const Object mask = replaceMask(layer, panel, initial);
    emit panel->endMacro();
    // Selection and tool colour wait for the end of the macro and are skipped when no mask was
    // made. The colour change is therefore not part of the "Add mask" macro.
    if (mask.isValid()) {
        panel->selectItem(SelectionItem(layer, 1), 2);
        setToolColorForMask(initial);
    }
    return mask;
}

// Chooses paint that contrasts with the new mask: black (0, 0, 0) for DataMaskInitial_All, white
// (1, 1, 1) otherwise. It writes straight to the edited tool, not through panel requests, and
// leaves tools other than brushes and decals alone.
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
        // The end test must come before the dereference, as the list can be empty. A first source
        // that is not uniform keeps the user's setting.
        if (first != end && (*first).is<PaintData::DataSourceUniform>()) {
            Object source = *first;
            source.setPrimitive("color", colour);
        }
    } else if (presenter.toolType() == ToolPresenter::Decal && tool.arraySize("hits") > 0) {
        // Index 0 exists because the condition above asks for at least one hit. Further hits keep
        // their colour.
        tool.getStructAt("hits", 0).setPrimitive("color", colour);
    }
}

// Returns the effect unattached; `holder` serves only for its context. The bitmap is pointed at
// the texture set's ID mesh map, or given an empty URL when the texture set is invalid.
Object createColorSelection(const Object& holder, const Object& textureSet, bool mask)
{
    Object effect = createColorSelectionFilter(*holder.context(), mask);
    Object bitmap = effect.getObject("sourceBitmap");
    if (bitmap.isValid()) {
        const QString url
            = textureSet.isValid() ? MaterialPresenter(textureSet).meshMapUrl(MeshMapUsage_ID) : QString();
        bitmap.setPrimitive("urlToBitmapRes", Primitive(url.toStdString()));
    }
    return effect;
}

namespace {

// A black mask whose effect on top, made by `make` in the mask's context, ends selected; `andThen` adds the
// operation's other requests to the same macro.
template <typename Make, typename AndThen>
void addSourceMask(const Object& layer, LayersStackView* panel, const QString& macro, Make make, AndThen andThen,
    bool selectLayer = false)
{
    // Checked before the macro opens, so a layer that cannot carry a mask gets no empty macro.
    if (!hasMaskSlot(layer))
        return;
    emit panel->startMacro(macro);
    Object effect;
    // The try block lies between startMacro and endMacro, so a DataException from `make` or
    // `andThen` is logged and the macro still closes.
    try {
        Object mask = replaceMask(layer, panel, PaintData::DataMaskInitial_None);
        if (mask.isValid()) {
            // By now the replacement of the old mask has been requested. Whatever might fail and
            // should spare that mask has to be built before this function is called, as
            // addBitmapMask does.
            effect = make();
            mask.appendObject("items", effect);
        }
        andThen();
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
    emit panel->endMacro();
    if (effect.isValid())
        panel->selectItem(selectLayer ? SelectionItem(layer, 1) : SelectionItem(effect, 0), 2);
}

} // namespace

// A missing filter, a cancelled picker or a resource that yields no source ends the operation
// before a macro is opened, so the layer keeps the mask it had.
void addBitmapMask(const Object& layer, LayersStackView* panel)
{
    if (!hasMaskSlot(layer))
        return;
    ResourcesFilter* filter = StandardFilters::find(QStringLiteral("Bitmap masks picker"));
    AbstractResource* picked = filter ? ModalRunner::instance().pickResource(*filter, QCursor::pos()) : nullptr;
    if (!picked)
        return;
    // The fill and its source exist before the old mask goes, so that a resource without a source cannot
    // leave the layer an empty black mask.
    Object fill;
    try {
        DataContext& context = *layer.context();
        Object source = createSourceForResource(context, picked);
        if (!source.isValid()) {
            logError(kLayerActionsLog,
                QCoreApplication::translate("Qvx::LayerActions", "No bitmap source for %1").arg(picked->label()));
            return;
        }
        source.setPrimitive("channelTypes", Primitive(uint32_t(1)));
        fill = createFillAction(context, 0, false, {});
        // Drops the sources that createFillAction may have supplied, leaving the picked one as the
        // sole source.
        fill.clearArray("sources");
        fill.appendObject("sources", source);
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
        return;
    }
    // The first lambda just hands over the finished fill. The final `true` selects the layer's
    // mask instead of that fill.
    addSourceMask(
        layer, panel, QCoreApplication::translate("Qvx::LayerActions", "Add bitmap mask"), [&] { return fill; }, [] {},
        true);
}

void addIdMask(const Object& layer, LayersStackView* panel)
{
    // The ID map comes from the texture set being edited in the application, not from one looked
    // up through the layer.
    const Object textureSet = K7AppState::instance()->editedMaterial();
    addSourceMask(
        layer, panel, QCoreApplication::translate("Qvx::LayerActions", "Add ID mask"),
        [&] { return createColorSelection(layer, textureSet, true); }, [] {});
}

void addHeightCompareMask(const Object& layer, LayersStackView* panel)
{
    constexpr uint32_t kHeight = 0x2;
    constexpr uint32_t kNormal = 0x400000;
    constexpr int32_t kNormalBlending = 2;
    addSourceMask(
        layer, panel, QCoreApplication::translate("Qvx::LayerActions", "Add compare mask"),
        [&] { return createCompareFilter(*layer.context(), true); },
        [&] {
            // Runs as `andThen`, so the blending changes share the mask's macro.
            for (std::size_t i = 0; i < layer.arraySize("perChannelBlending"); ++i) {
                const Struct blending = layer.getStructAt("perChannelBlending", static_cast<int32_t>(i));
                // Matches entries with either bit set: the combined mask is 0x400002, so
                // channelTypes 0x2 or 0x400000 gets the new mode, while 0x1 gives 0 and is passed
                // over.
                if (blending.getPrimitive("channelTypes").uint32Value() & (kHeight | kNormal))
                    emit panel->set_struct_primitive_requested(
                        blending, QStringLiteral("blendingMode"), Primitive(PaintData::EnumBase(kNormalBlending)));
            }
        });
}

// Swaps the mask for a new stack but, unlike replaceMask, leaves maskInitial as it is.
void clearMask(const Object& layer, LayersStackView* panel)
{
    if (!hasMaskSlot(layer))
        return;
    emit panel->startMacro(QCoreApplication::translate("Qvx::LayerActions", "Clear mask"));
    Object mask;
    try {
        // Built first, so that if this throws, the links and the old mask have not been touched.
        mask = newMaskStack(*layer.context());
        // Has to come before the request, while `maskActions` still leads to the old stack.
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
    // The second test asks for an actual mask, so a layer without one gets no empty macro.
    if (!hasMaskSlot(layer) || !layer.getObject("maskActions").isValid())
        return;
    emit panel->startMacro(QCoreApplication::translate("Qvx::LayerActions", "Remove mask"));
    try {
        detachStackLinks(layer.getObject("maskActions"), panel);
        emit panel->set_object_requested(layer, kMaskActions, Object());
        // The background choice goes with the mask: a layer set to another initial value returns
        // to All, and one already there gets no extra request.
        if (maskInitialOf(layer) != PaintData::DataMaskInitial_All)
            emit panel->set_object_primitive_requested(
                layer, kMaskInitial, Primitive(PaintData::EnumBase(PaintData::DataMaskInitial_All)));
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
    emit panel->endMacro();
}

// Changes the starting value alone, not the content of the mask. 0 becomes 1, and any other value
// becomes 0.
void invertMaskBackground(const Object& layer, LayersStackView* panel)
{
    if (!hasMaskSlot(layer))
        return;
    emit panel->set_object_primitive_requested(
        layer, kMaskInitial, Primitive(PaintData::EnumBase(maskInitialOf(layer) == 0 ? 1 : 0)));
}

void setMaskEnabled(const Object& layer, LayersStackView* panel, bool enabled)
{
    // The layer's validity is tested before its member is read, and an unchanged state returns
    // before a macro opens.
    if (!LayerPresenter(layer).isValid() || layer.getPrimitive("maskEnabled").boolValue() == enabled)
        return;
    emit panel->startMacro(enabled ? QCoreApplication::translate("Qvx::LayerActions", "Enable mask")
                                   : QCoreApplication::translate("Qvx::LayerActions", "Disable mask"));
    emit panel->set_object_primitive_requested(layer, QStringLiteral("maskEnabled"), Primitive(enabled));
    emit panel->endMacro();
}

// Takes the mask's stack, not the layer. The inversion itself is left to the receiver of the
// signal; this function supplies the named macro around it.
void invertMask(const Object& stack, LayersStackView* panel)
{
    emit panel->startMacro(QCoreApplication::translate("Qvx::LayerActions", "Invert mask"));
    emit panel->invert_mask_requested(stack);
    emit panel->endMacro();
}

namespace {

const QString kExportFolderKey = QStringLiteral("resource_export/files_location");

// The render of the layer's mask at its texture set's resolution; false without a mask or a texture set.
bool maskExportRequest(const Object& layer, RenderDesc& desc)
{
    try {
        const LayerPresenter presenter(layer);
        if (!presenter.isValid() || !layer.findMember("maskActions"))
            return false;
        const Object mask = layer.getObject("maskActions");
        const Object textureSet = presenter.material();
        if (!mask.isValid() || !textureSet.isValid())
            return false;
        // The base 2 exponents are passed on as they are: { 11, 10 } stands for 2048 by 1024.
        const std::pair<int32_t, int32_t> resolution = MaterialPresenter(textureSet).resolutionLog2();
        // `desc` is written only after the mask, texture set and resolution have been read, so a
        // false result leaves it untouched. The uid is that of the mask stack, not of the layer.
        desc.uid = mask.uid();
        desc.resolutionLog2 = { { resolution.first, resolution.second } };
        return true;
    } catch (const DataException& error) {
        logCaught(kLayerActionsLog, __FILE__, __LINE__, error);
    }
    return false;
}

} // namespace

void exportMaskToFile(const Object& layer)
{
    RenderDesc desc;
    if (!maskExportRequest(layer, desc))
        return;
    QSettings settings;
    const QStringList documents = QStandardPaths::standardLocations(QStandardPaths::DocumentsLocation);
    // With no remembered folder, the first Documents location is used; value(0) gives an empty
    // string if the system reports none.
    const QString start = settings.value(kExportFolderKey, documents.value(0)).toString();
    const QString path = ModalRunner::instance().saveFileName(QApplication::activeWindow(),
        QCoreApplication::translate("Qvx::LayerActions", "Export mask"), start, SurfaceExporter::writableFilters());
    if (path.isEmpty())
        return;
    MapExporter::instance()->save(desc, path);
    // Remembers the folder, not the file: saving to /a/b/mask.png stores /a/b. A cancelled dialog
    // has returned by now, so it keeps the earlier folder.
    settings.setValue(kExportFolderKey, QFileInfo(path).absolutePath());
}

// Builds the same request as the file export but needs no dialog or settings. Without a mask or
// texture set, nothing is copied.
void exportMaskToClipboard(const Object& layer)
{
    RenderDesc desc;
    if (maskExportRequest(layer, desc))
        MapExporter::instance()->copyToClipboard(desc);
}

} // namespace Qvx
