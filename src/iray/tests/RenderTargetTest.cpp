/*
 * Gives a render target a list of canvas kinds and a size, and checks when it keeps its canvases
 * and when it makes new ones. Copies of its entries are compared by pointer: the same list and
 * size must give back the same objects, while another order or size must replace them. The
 * resolution divisor is tied to this, since it lives as long as the canvases it was set on. Empty
 * lists, repeated kinds, oversized canvases and indices past the end are covered as well.
 */
#include "iray/src/IRayRenderTarget.h"

#include <gtest/gtest.h>

namespace Qvx::IRay::testing {
namespace {

ptsdk::Handle<IRayRenderTarget> makeTarget()
{
    return ptsdk::Handle<IRayRenderTarget>(new IRayRenderTarget());
}

TEST(RenderTargetTest, UnchangedKindsAndSizeKeepTheCanvasesAndReorderedKindsRebuildThem)
{
    ptsdk::Handle<IRayRenderTarget> target = makeTarget();
    ASSERT_TRUE(target->setCanvases({ 0, 14 }, 800, 600));
    // A copy, which shares ownership of the canvases. The old ones therefore stay alive after a
    // rebuild, and their addresses cannot be reused by new canvases and upset the comparisons.
    const std::vector<IRayRenderTarget::Entry> first = target->entries();
    ASSERT_EQ(first.size(), 2u);
    ASSERT_TRUE(target->setCanvases({ 0, 14 }, 800, 600));
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(target->entries()[i].canvas, first[i].canvas) << i;
        EXPECT_EQ(target->entries()[i].irayCanvas.get(), first[i].irayCanvas.get()) << i;
        EXPECT_EQ(target->entries()[i].canvas->data(), first[i].canvas->data()) << i;
    }

    // The same two kinds at the same size, but swapped. Order counts as a change because canvases
    // are found by index: kind 14, "irradiance", now comes first and "result" second.
    ASSERT_TRUE(target->setCanvases({ 14, 0 }, 800, 600));
    ASSERT_EQ(target->get_canvas_count(), 2u);
    EXPECT_STREQ(target->get_canvas_name(0), "irradiance");
    EXPECT_STREQ(target->get_canvas_name(1), "result");
    EXPECT_EQ(target->entries()[0].canvas->pixelType(), PixelTypes::Rgb_fp);
    EXPECT_EQ(target->entries()[0].canvas->gamma(), 1.0f);
    EXPECT_EQ(target->entries()[1].canvas->pixelType(), PixelTypes::Rgba);
    ptsdk::Handle<ptsdk::ICanvas> result(target->get_canvas(1));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->get_gamma(), 2.2f);
    // The result canvas is a new object even though its kind and size did not change; nothing is
    // moved over from the old list.
    EXPECT_NE(target->entries()[1].canvas, first[0].canvas);
    // A delivered result that still holds an old canvas keeps it whole.
    EXPECT_EQ(first[0].canvas.use_count(), 2);
}

TEST(RenderTargetTest, AResultFpCanvasHoldsColourPixelsAndAnEmptyListEmptiesTheTarget)
{
    ptsdk::Handle<IRayRenderTarget> target = makeTarget();
    ASSERT_TRUE(target->setCanvases({ 1 }, 1024, 1024));
    // A reference into the target's own entry, not a copy, so it must not be used after the next
    // setCanvases call, which removes that entry.
    const std::shared_ptr<Canvas>& canvas = target->entries()[0].canvas;
    EXPECT_STREQ(target->get_canvas_name(0), "result_fp");
    EXPECT_EQ(canvas->pixelType(), PixelTypes::Color);
    // 1024 by 1024 pixels are 1 << 20, so the product comes to 16 bytes per pixel, which is four
    // floats.
    EXPECT_EQ(canvas->width() * canvas->height() * canvas->bytesPerPixel(), 16u << 20);
    EXPECT_EQ(canvas->gamma(), 2.2f);

    ASSERT_TRUE(target->setCanvases({}, 1024, 1024));
    EXPECT_EQ(target->get_canvas_count(), 0u);
    // The index is checked against the current count, so index 0 of an empty target gives null for
    // the canvas and for its name.
    EXPECT_EQ(target->get_canvas(0), nullptr);
    EXPECT_EQ(target->get_canvas_name(0), nullptr);

    // A kind may be listed twice. Each entry gets memory of its own, so the two depth canvases do
    // not write over each other.
    ASSERT_TRUE(target->setCanvases({ 8, 8 }, 16, 16));
    ASSERT_EQ(target->get_canvas_count(), 2u);
    EXPECT_STREQ(target->get_canvas_name(1), "depth");
    EXPECT_NE(target->entries()[0].canvas->data(), target->entries()[1].canvas->data());
    target->clear();
    EXPECT_EQ(target->get_canvas_count(), 0u);
    EXPECT_EQ(target->get_canvas(2), nullptr);
}

TEST(RenderTargetTest, ADivisorHoldsUntilTheNextRebuildAndZeroIsRefused)
{
    ptsdk::Handle<IRayRenderTarget> target = makeTarget();
    ASSERT_TRUE(target->setCanvases({ 0 }, 800, 600));
    // Zero would divide the resolution by nothing; it is refused before any canvas is touched.
    EXPECT_FALSE(target->setResolutionDivisor(0));
    ASSERT_TRUE(target->setResolutionDivisor(4));
    {
        // The cast selects the const overload of get_canvas. With a divisor of 4 the 800 by 600
        // canvas reports 200 by 150.
        ptsdk::Handle<const ptsdk::ICanvas> canvas(static_cast<const IRayRenderTarget*>(target.get())->get_canvas(0));
        EXPECT_EQ(canvas->get_resolution_x(), 200u);
        EXPECT_EQ(canvas->get_resolution_y(), 150u);
    }
    // Nothing changed, so the canvases are kept and the divisor with them. The next call changes
    // the size, and the rebuilt canvas reports the full 640 by 480.
    ASSERT_TRUE(target->setCanvases({ 0 }, 800, 600));
    EXPECT_EQ(target->entries()[0].irayCanvas->get_resolution_x(), 200u);
    ASSERT_TRUE(target->setCanvases({ 0 }, 640, 480));
    EXPECT_EQ(target->entries()[0].irayCanvas->get_resolution_x(), 640u);
    EXPECT_EQ(target->entries()[0].irayCanvas->get_resolution_y(), 480u);

    // Multiplying the two sides gives 2 to the power of 80, more than 64 bits can hold. The call
    // fails and leaves the target empty instead of keeping the previous canvases.
    EXPECT_FALSE(target->setCanvases({ 0 }, std::uint64_t(1) << 40, std::uint64_t(1) << 40));
    EXPECT_EQ(target->get_canvas_count(), 0u);

    ptsdk::Handle<ptsdk::IRender_target_base> base = target.get_interface<ptsdk::IRender_target_base>();
    EXPECT_TRUE(base);
}

} // namespace
} // namespace Qvx::IRay::testing
