/*
 * Gives a new brush action its starting values by direct writes, and inverts a mask by mirroring
 * the output range of a levels effect. A new effect is completed before it reaches the modifier,
 * so adding it is a single edit.
 */
#include "datautils/src/PaintToolDefaults.h"

#include "data/src/DataContext.h"
#include "datautils/src/ActionBuilders.h"
#include "datautils/src/DataExceptionLog.h"
#include "datautils/src/DataModifier.h"
#include "datautils/src/DataUtilsChannels.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/ToolPresenter.h"
#include "paintdata/src/DataActions.h"
#include "paintdata/src/DataEnums.h"

namespace Qvx {

namespace {

// Mirrors each component within 0..1, so 0.2 becomes 0.8.
PaintData::Float3 inverted(const PaintData::Float3& value)
{
    return PaintData::Float3(1.f - value.x(), 1.f - value.y(), 1.f - value.z());
}

} // namespace

void initializePaintAction(const Object& action)
{
    // A failing write skips the rest, but the values already written stay. Clearing
    // `sourceTransparent` before the append leaves exactly one source even if the action had some.
    // The matrix columns are (0.5, 0, 0), (0, 0.5, 0) and (0.5, 0.5, 1), so x = -1 gives -0.5 +
    // 0.5 = 0 and x = 1 gives 1.
    QVX_RUN_LOGGED(DataUtilsChannel::DataHelpers, {
        Object target(action);
        DataContext& context = *target.context();
        target.setPrimitive("enabled", Primitive(true));
        target.setPrimitive("opacity", Primitive(1.0f));
        target.setPrimitive("channelTypes", Primitive(uint32_t(0xFFFFFFFFu)));
        target.setObject("brush", createBrush(context));
        target.setPrimitive("projDuplicates", Primitive(true));
        target.setPrimitive("stencilPostBlending", Primitive(true));
        target.setPrimitive(
            "projSamplingWrap", Primitive(PaintData::EnumBase(PaintData::DataSamplingWrap_UClamp0VClamp0)));
        target.clearArray("sourceTransparent");
        target.appendObject("sourceTransparent", createUniformSource(context, UniformValue::channelDefault(-1)));
        // Column by column: scale by 0.5, then offset by 0.5.
        const float storage[9] = { 0.5f, 0.f, 0.f, 0.f, 0.5f, 0.f, 0.5f, 0.5f, 1.f };
        target.setPrimitive("projMatrix", Primitive(PaintData::Matrix3(Eigen::Map<const PaintData::Matrix3>(storage))));
    });
}

void invertMask(const Object& stack, DataModifier& modifier)
{
    if (!isInMask(stack))
        return;
    const std::size_t count = stack.arraySize("items");
    if (count > 0) {
        // Index -1 is the last item, hence the count test before it.
        const Object top = stack.getObjectAt("items", -1);
        if (top.typeName() == PaintData::DataActionFilterLevels::staticDescriptor()->name) {
            const Object levels = top.getObject("levels");
            // Both bounds are read, then mirrored in two separate edits. An output range of
            // 0.2..0.9 becomes 0.8..0.1, which turns each output v into 1 - v; a second call
            // brings the old range back.
            const PaintData::Float3 minimum = levels.getPrimitive("outputMinimum").float3Value();
            const PaintData::Float3 maximum = levels.getPrimitive("outputMaximum").float3Value();
            modifier.setPrimitive(levels, QStringLiteral("outputMinimum"), Primitive(inverted(minimum)));
            modifier.setPrimitive(levels, QStringLiteral("outputMaximum"), Primitive(inverted(maximum)));
            return;
        }
    }
    // The effect is not in the stack yet, so its range is written directly. Minimum 1 with maximum
    // 0 sends black to white and white to black.
    const Object effect = createLevelsFilter(*stack.context(), 0);
    Object levels = effect.getObject("levels");
    levels.setPrimitive("outputMinimum", Primitive(PaintData::Float3(1.f, 1.f, 1.f)));
    levels.setPrimitive("outputMaximum", Primitive(PaintData::Float3(0.f, 0.f, 0.f)));
    modifier.addObject(stack, QStringLiteral("items"), -1, effect);
}

} // namespace Qvx
