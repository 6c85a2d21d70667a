/*
 * Creates canvases inside the library and checks which layouts it accepts and who owns the pixels.
 * The first test asks the library's image interface directly; the second goes through the
 * program's Canvas, writes a pixel into the library's tile and reads it back through the raw data
 * pointer and through an adapter. All three routes must reach the same memory.
 */
#include "StandInFixture.h"
#include "iray/src/BaseCanvas.h"
#include "iray/src/Canvas.h"
#include "iray/src/IRayCanvas.h"
#include "ptsdk/IImageApi.h"

namespace Qvx::IRay::testing {
namespace {

using RendererCanvasTest = StandInTest;

TEST_F(RendererCanvasTest, TheLibraryMakesCanvasesOfOneTileAndOneLayerOnly)
{
    const ptsdk::Handle<ptsdk::IImage_api> images(context_->neuray()->get_api_component<ptsdk::IImage_api>());
    ASSERT_TRUE(images);
    // Canvases are 8 by 4. A tile width of 8 covers the full width and is accepted, while 4 would
    // need two tiles and is refused. A gamma of 0 in a row marks a refusal, as no accepted canvas
    // reports it.
    const struct
    {
        const char* type;
        ptsdk::Uint32 tileWidth;
        ptsdk::Uint32 layers;
        bool cubemap;
        float gamma; // 0: refused
    } rows[] = {
        { "Rgba", 0, 1, false, 2.2f },
        { "Color", 0, 1, false, 1.0f },
        { "Sint32", 8, 1, false, 1.0f },
        { "Rgba", 4, 1, false, 0.0f },
        { "Rgba", 0, 2, false, 0.0f },
        { "Rgba", 0, 1, true, 0.0f },
        { "Unknown", 0, 1, false, 0.0f },
    };
    for (const auto& row : rows) {
        // The last argument asks for gamma 0, so the value checked below is the default for the
        // type: 2.2 for Rgba, 1 for Color and Sint32.
        const ptsdk::Handle<ptsdk::ICanvas> canvas(
            images->create_canvas(row.type, 8, 4, row.tileWidth, 0, row.layers, row.cubemap, 0.0f));
        ASSERT_EQ(canvas.is_valid_interface(), row.gamma != 0.0f) << row.type << " " << row.tileWidth;
        if (!canvas)
            continue;
        EXPECT_STREQ(canvas->get_type(), row.type);
        EXPECT_EQ(canvas->get_gamma(), row.gamma) << row.type;
        EXPECT_EQ(canvas->get_tiles_size_x(), 1u);
        // Layer 1 would be a second layer, so there is no tile for it.
        EXPECT_EQ(canvas->get_tile(0, 0, 1), nullptr);
    }
}

TEST_F(RendererCanvasTest, ACanvasInTheRendererReachesTheLibrarysMemoryThroughItsOneTile)
{
    EXPECT_FALSE(Canvas::createInRenderer(nullptr, CanvasKinds::ResultFp, 4, 4));
    const std::shared_ptr<Canvas> canvas = Canvas::createInRenderer(context_, CanvasKinds::ResultFp, 4, 2);
    ASSERT_TRUE(canvas);
    ASSERT_NE(canvas->sdkCanvas(), nullptr);
    EXPECT_EQ(canvas->pixelType(), PixelTypes::Color);
    // The pixels belong to the library's canvas, and Canvas merely points at them.
    EXPECT_FALSE(canvas->ownsData());
    EXPECT_EQ(canvas->data(), canvas->sdkCanvas()->get_data());
    EXPECT_STREQ(canvas->sdkCanvas()->get_type(), "Color");

    // Position and layer lie far outside a 4 by 2 canvas, yet the one tile is returned: they are
    // ignored here.
    const ptsdk::Handle<ptsdk::ITile> tile(canvas->sdkCanvas()->get_tile(99, 99, 7));
    EXPECT_EQ(static_cast<ptsdk::ITile*>(canvas->sdkCanvas()), tile.get()) << "the canvas is its own tile";
    const float colour[4] = { 0.25f, 0.5f, 0.75f, 1.0f };
    tile->set_pixel(3, 1, colour);
    // Pixel (3, 1) in rows of 4 is pixel 7. With four floats to a pixel, its second component is
    // float 7 * 4 + 1 = 29, which holds the 0.5.
    EXPECT_EQ(reinterpret_cast<const float*>(canvas->data())[(3 + 4) * 4 + 1], 0.5f);

    // The program's adapter over it reads the same memory.
    ptsdk::Handle<IRayCanvas> adapter(new IRayCanvas(canvas));
    float read[4] = {};
    ptsdk::Handle<ptsdk::ITile>(adapter->get_tile(0, 0))->get_pixel(3, 1, read);
    EXPECT_EQ(read[2], 0.75f);
}

} // namespace
} // namespace Qvx::IRay::testing
