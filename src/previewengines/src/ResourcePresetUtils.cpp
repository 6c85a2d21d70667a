/*
 * Builds a preview layer from a tool preset in steps that each feed the next: clone the tool, make
 * a fill for its channels, copy its sources into that fill, then place the layer in the stack. The
 * resource variant only adds the lock and the lookup of the data, and the stack variant takes the
 * target document from the stack itself.
 */
#include "previewengines/src/ResourcePresetUtils.h"

#include "data/src/DataContext.h"
#include "data/src/DataException.h"
#include "datapreset/src/DataPreset.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/ToolPresenter.h"
#include "log/src/LogManager.h"
#include "resources/src/ResourceLockGuard.h"

namespace Qvx {

namespace {

const LogChannel& channel()
{
    static const LogChannel name = QStringLiteral("ResourcePresetUtils");
    return name;
}

} // namespace

Object createToolPresetLayer(DataContext& context, const Object& presetHolder, Object* action)
{
    // Declared outside the try block so that a layer already made survives an error in a later
    // step.
    Object layer;
    try {
        const Object tool = presetHolder.getObject("preset").clone(&context);
        Object fill;
        layer = createPreviewFillLayer(context, toolSourcesChannelTypes(tool), &fill);
        if (layer.isNull())
            return layer;
        // Set before the sources are copied, so the caller has the fill even when the copy fails.
        if (action)
            *action = fill;
        DataModifier modifier;
        ToolPresenter(fill).copySourcesFrom(tool, &modifier);
    } catch (const DataException& exception) {
        QVX_LOG_DATA_EXCEPTION(channel(), exception);
    }
    return layer;
}

void addToolPresetPreviewLayer(
    const Object& presetHolder, const QSize& resolutionLog2, const Object& stack, Object* action)
{
    DataContext* context = stack.context();
    if (!context) {
        QVX_LOG_DATA_EXCEPTION(channel(), DataException("Null object access is invalid."));
        return;
    }
    const Object layer = createToolPresetLayer(*context, presetHolder, action);
    addPreviewLayer(layer, resolutionLog2, stack);
}

void addResourcePresetPreviewLayer(
    AbstractResource* preset, const QSize& resolutionLog2, const Object& stack, Object* action)
{
    // Held until the call below returns, because the tool is cloned from the preset's data inside
    // it.
    const ResourceLockGuard lock(ResourceLockGuard::Read, preset);
    auto* data = qobject_cast<DataPreset*>(preset);
    addToolPresetPreviewLayer(data ? data->data() : Object(), resolutionLog2, stack, action);
}

} // namespace Qvx
