// The layers tool presets are previewed with: the preset's tool cloned into the preview document, a fill over
// the channels its sources paint holding copies of those sources, placed into the preview stack; the preset
// itself untouched, failures logged on "ResourcePresetUtils" and never thrown.
#include "previewengines/src/ResourcePresetUtils.h"

#include "data/src/DataContext.h"
#include "datapreview/src/DataPreviewUtils.h"
#include "datautils/src/PaintToolDefaults.h"
#include "datautils/src/SourceBuilders.h"
#include "datautils/src/UniformValue.h"
#include "log/tests/RecordingDelegate.h"
#include "paintdata/src/PaintDataRegistration.h"
#include "toolpreset/src/ResourcePreset.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

class ResourcePresetUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PaintData::registerPaintDataClasses();
        registerToolPresetClasses();
        preview = createPreviewDocument(9, "preview", QSize(7, 7), &stack);
        ASSERT_TRUE(preview);
    }

    // A tool preset whose paint tool paints basecolor and roughness with one uniform source each.
    Object toolPreset()
    {
        Object tool = presets.createObject("DataActionPaint");
        initializePaintAction(tool);
        tool.appendObject("sourceColor", createUniformSource(presets, UniformValue::channelDefault(1)));
        tool.appendObject("sourceColor", createUniformSource(presets, UniformValue::channelDefault(128)));
        Object holder = presets.createObject("DataToolPreset");
        holder.setObject("preset", tool);
        return holder;
    }

    QStringList utilsErrors()
    {
        QStringList out;
        for (const Recorded& line : recorder.recorder->taken())
            if (line.message.contains(QStringLiteral("[DBG ERROR][ResourcePresetUtils]")))
                out << line.message;
        return out;
    }

    GlobalRecorder recorder;
    ScopedMessageHandler handler;
    DataContext presets;
    std::shared_ptr<DataContext> preview;
    Object stack;
};

TEST_F(ResourcePresetUtilsTest, ThePresetsSourcesPaintAFillOverTheirChannelsInThePreviewStack)
{
    const Object holder = toolPreset();
    const Object tool = holder.getObject("preset");
    const size_t toolSources = tool.arraySize("sourceColor");
    Object action;
    addToolPresetPreviewLayer(holder, QSize(8, 8), stack, &action);

    ASSERT_TRUE(action.isValid());
    EXPECT_EQ(action.typeName(), "DataActionFill");
    EXPECT_EQ(action.context(), preview.get());
    ASSERT_EQ(action.arraySize("sources"), 2u);
    EXPECT_EQ(action.getObjectAt("sources", 0).getIntegerMember("channelTypes"), 1u);
    EXPECT_EQ(action.getObjectAt("sources", 1).getIntegerMember("channelTypes"), 128u);
    EXPECT_NE(action.getObjectAt("sources", 0).uid(), tool.getObjectAt("sourceColor", 0).uid());
    ASSERT_EQ(stack.arraySize("channels"), 2u);
    EXPECT_EQ(stack.getObjectAt("channels", 0).getIntValue("type"), 1);
    EXPECT_EQ(stack.getObjectAt("channels", 1).getIntValue("type"), 128);
    EXPECT_EQ(stack.getObject("stack").arraySize("items"), 1u);
    // The preset's own tool is left as it was.
    EXPECT_EQ(tool.context(), &presets);
    EXPECT_EQ(tool.arraySize("sourceColor"), toolSources);
    EXPECT_TRUE(utilsErrors().isEmpty());
}

TEST_F(ResourcePresetUtilsTest, AHolderWithoutAPresetIsLoggedOnceAndGivesNoLayer)
{
    Object keep = preview->createObject("DataActionFill");
    Object action = keep;
    const Object layer = createToolPresetLayer(*preview, presets.createObject("DataSourceUniform"), &action);
    EXPECT_TRUE(layer.isNull());
    EXPECT_EQ(action, keep);
    EXPECT_EQ(utilsErrors().size(), 1);
    // A resource that is no preset (or none) reaches the same path, without throwing.
    EXPECT_NO_THROW(addResourcePresetPreviewLayer(nullptr, QSize(7, 7), stack, &action));
    EXPECT_EQ(utilsErrors().size(), 1);
}

} // namespace
} // namespace Qvx
