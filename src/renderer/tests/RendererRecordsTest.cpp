// The records every pass shares: frame descriptions from the target's format, pixel conversions, the camera
// record's defaults, projection equality, and the projection makers checked against a matrix library we did not
// write (glm); render items that share their functions when copied and render lists that remember their sizes.

#include "oglutils/src/OglStates.h"
#include "renderer/src/CameraSetup.h"
#include "renderer/src/Compositor.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/RendererCamera.h"

#include <climits>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <gtest/gtest.h>
#include <limits>

namespace Qvx {
namespace K7Renderer {
namespace {

// With one pixel per logical unit, boxes come through unscaled, so tests that are not about
// scaling can compare plain numbers.
const float kUnitRatio[2] = { 1.f, 1.f };

// Takes two corners, not a corner and a size: box(10, 20, 60, 70) is 50 wide and 50 high.
Region box(int x0, int y0, int x1, int y1)
{
    return Region(Eigen::Vector2i(x0, y0), Eigen::Vector2i(x1, y1));
}

TEST(FrameDescription, FlagsComeFromTheTargetFormat)
{
    // The two flags are independent. The sRGB format sets both, the float formats set only
    // linearOutput because they need no conversion on write, and plain GL_RGBA8 sets neither.
    const struct
    {
        GLenum format;
        bool srgbWrite;
        bool linearOutput;
    } rows[] = {
        { GL_RGBA8, false, false },
        { GL_SRGB8_ALPHA8, true, true },
        { GL_RGBA16F, false, true },
        { GL_RGBA32F, false, true },
    };
    for (const auto& row : rows) {
        const FrameDescription frame(
            OglUtils::OglTextureDesc { 64, 32, OglUtils::OglTextureDesc::Immutable, row.format }, kUnitRatio);
        EXPECT_EQ(frame.srgbWrite, row.srgbWrite) << std::hex << row.format;
        EXPECT_EQ(frame.linearOutput, row.linearOutput) << std::hex << row.format;
        // The free function and the frame's flag must give the same answer for each format in the
        // table.
        EXPECT_EQ(isLinearCapable(row.format), row.linearOutput) << std::hex << row.format;
        EXPECT_EQ(frame.width, 64u);
        EXPECT_EQ(frame.height, 32u);
        EXPECT_EQ(frame.internalFormat, row.format);
        // With no scissor given, the region is empty; it is not filled in with the target's size.
        EXPECT_TRUE(frame.scissor.isEmpty());
        EXPECT_FALSE(frame.hasScissor());
    }
    const int size[2] = { 7, 9 };
    // The ratios differ so that a mix-up of x and y would show in pixelRatioY.
    const float ratio[2] = { 2.f, 3.f };
    const FrameDescription sized(size, GL_SRGB8_ALPHA8, ratio);
    EXPECT_EQ(sized.width, 7u);
    EXPECT_EQ(sized.height, 9u);
    EXPECT_TRUE(sized.srgbWrite);
    EXPECT_EQ(sized.pixelRatioY, 3.f);
}

TEST(FrameDescription, PixelBoxesRoundHalfAwayFromZeroByAxis)
{
    const float ratio[2] = { 1.5f, 1.5f };
    FrameDescription frame(OglUtils::OglTextureDesc { 100, 100, 2, GL_RGBA8 }, ratio);
    Camera camera;
    // Both corners land on a half: 1 * 1.5 = 1.5 and 3 * 1.5 = 4.5. The second one tells the
    // rounding rules apart, since rounding half to even would give 4.
    camera.viewport = box(1, 1, 3, 3);
    EXPECT_EQ(frame.toPixelRect(camera).min(), Eigen::Vector2i(2, 2)); // 1.5 rounds to 2
    EXPECT_EQ(frame.toPixelRect(camera).max(), Eigen::Vector2i(5, 5)); // 4.5 rounds to 5

    // Each axis has its own ratio here. In x, 99 * 1.5 = 148.5 becomes 149; in y, 50 * 1.25 = 62.5
    // becomes 63. Half to even would give 148 and 62.
    const float axes[2] = { 1.5f, 1.25f };
    frame = FrameDescription(OglUtils::OglTextureDesc { 100, 100, 2, GL_RGBA8 }, axes);
    const Region pixels = frame.toPixelBox(box(1, 3, 99, 50));
    EXPECT_EQ(pixels.min(), Eigen::Vector2i(2, 4)); // 1.5 and 3.75
    EXPECT_EQ(pixels.max(), Eigen::Vector2i(149, 63)); // 148.5 and 62.5 away from zero
    // The corners of an empty region are the extremes of int, as in the camera's default viewport.
    // Multiplied by 1.5 they no longer fit an int, so emptiness has to survive without plain
    // scaling.
    EXPECT_TRUE(frame.toPixelBox(Region()).isEmpty()) << "an empty box stays empty";

    const float retina[2] = { 1.25f, 1.25f };
    const FrameDescription screen(OglUtils::OglTextureDesc { 1920, 1080, 2, GL_RGBA8 }, retina);
    // This goes the other way, from pixels to logical units: 1920 / 1.25 = 1536 and 1080 / 1.25 =
    // 864.
    EXPECT_EQ(screen.logicalViewport().min(), Eigen::Vector2i(0, 0));
    EXPECT_EQ(screen.logicalViewport().max(), Eigen::Vector2i(1536, 864));
}

TEST(FrameDescription, ViewportFromTheCameraScissorOnlyForAPositiveBox)
{
    FrameDescription frame(OglUtils::OglTextureDesc { 100, 80, 2, GL_SRGB8_ALPHA8 }, kUnitRatio);
    Camera camera;
    camera.viewport = box(10, 20, 60, 70);
    // A scissor is applied only if its box has a positive area and cuts something off the 100 by
    // 80 target. The last row reaches past the target on all sides, so it clips nothing either.
    const struct
    {
        Region scissor;
        bool applied;
    } rows[] = {
        { Region(), false },
        { box(5, 5, 5, 30), false }, // zero width: not empty as a region, but no scissor
        { box(5, 6, 30, 40), true },
        { box(0, 0, 100, 80), false }, // the whole target: nothing to clip
        { box(-5, -5, 200, 90), false },
    };
    for (const auto& row : rows) {
        frame.scissor = row.scissor;
        // Fresh states for each row, so a scissor test switched on by one row cannot carry over to
        // the next.
        OglUtils::OglStates states;
        frame.applyViewport(camera, states);
        // Stored as x, y, width, height: 60 - 10 = 50 and 70 - 20 = 50. The y of 20 is passed on
        // unflipped; measured from the other edge of the 80 high target it would be 10. The
        // scissor does not change the viewport.
        EXPECT_EQ(states.viewport, (std::array<int32_t, 4> { { 10, 20, 50, 50 } }));
        EXPECT_EQ(states.has(OglUtils::OglStates::ScissorTest), row.applied);
        // The rectangle is compared only where the test is enabled: 30 - 5 = 25 wide and 40 - 6 =
        // 34 high.
        if (row.applied) {
            EXPECT_EQ(states.scissor, (std::array<int32_t, 4> { { 5, 6, 25, 34 } }));
        }
        EXPECT_TRUE(states.has(OglUtils::OglStates::FramebufferSrgb));
    }
    // Corners count as part of a region, so equal x values still make a non-empty one, and only
    // max below min is empty. That is why isEmpty() alone cannot decide whether to apply a
    // scissor.
    EXPECT_FALSE(box(5, 5, 5, 30).isEmpty());
    EXPECT_TRUE(box(5, 5, 4, 30).isEmpty());
}

TEST(RendererRecords, DefaultsOfTheCameraAndThePassRecords)
{
    const Camera camera;
    EXPECT_EQ(camera.kind, 0);
    EXPECT_TRUE(camera.projection.isIdentity());
    EXPECT_TRUE(camera.view.isIdentity());
    EXPECT_EQ(camera.zNear, 0.f);
    EXPECT_EQ(camera.aspect, 0.f);
    EXPECT_EQ(camera.viewport.min(), Eigen::Vector2i(INT_MAX, INT_MAX));
    EXPECT_EQ(camera.viewport.max(), Eigen::Vector2i(INT_MIN, INT_MIN));
    EXPECT_EQ(camera.order, 0);
    // As a signed int, -1 has all bits set, so a default camera's mask overlaps any non-zero mask.
    EXPECT_EQ(camera.visibilityMask, -1);
    EXPECT_EQ(camera.is3d, 1);

    const FrameRenderParameters pass;
    EXPECT_EQ(pass.shadowTexture, 0);
    EXPECT_EQ(pass.frameIndex, 0);
    EXPECT_EQ(pass.subsurfaceDiffuseTexture, 0);
    EXPECT_EQ(pass.subsurfaceDepthTexture, 0);
    EXPECT_EQ(pass.subsurfaceSampleCount, 16);
    const RendererParameters parameters;
    EXPECT_EQ(parameters.frame, nullptr);
    EXPECT_EQ(parameters.faceSign, 0);
    EXPECT_FALSE(parameters.flag);
    EXPECT_EQ(parameters.changes, 0u);
}

void expectMatches(const Eigen::Matrix4f& ours, const glm::mat4& oracle)
{
    // Both are column-major.
    const float* theirs = glm::value_ptr(oracle);
    // With four entries to a column, i % 4 is the row and i / 4 the column: entry 14 is row 2,
    // column 3.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(ours.data()[i], theirs[i], 1e-5f) << "entry " << i % 4 << ", " << i / 4;
}

TEST(Projection, PerspectiveAndOrthographicAgreeWithGlm)
{
    // The numbers are picked for checking by hand: tan(45°) = 1, so entry (0, 0) is 1 / aspect =
    // 0.5. The depth row is -(3 + 1) / (3 - 1) = -2 and -2 * 3 * 1 / (3 - 1) = -3. Height and
    // width are those of the near plane, 2 * 1 * 1 = 2 and 2 * 2 = 4.
    const Projection perspective = makePerspective(float(M_PI / 2), 2.f, 1.f, 3.f);
    expectMatches(perspective.projection, glm::perspective(float(M_PI / 2), 2.f, 1.f, 3.f));
    EXPECT_FLOAT_EQ(perspective.projection(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(perspective.projection(2, 2), -2.f);
    EXPECT_FLOAT_EQ(perspective.projection(2, 3), -3.f);
    EXPECT_FLOAT_EQ(perspective.height, 2.f);
    EXPECT_FLOAT_EQ(perspective.width, 4.f);

    const Projection ortho = makeOrthographic(0.f, 800.f, 0.f, 600.f, 0.f, 1.f);
    expectMatches(ortho.projection, glm::ortho(0.f, 800.f, 0.f, 600.f, 0.f, 1.f));
    EXPECT_EQ(ortho.kind, 1);
    // The camera looks along negative z, so z = 0 lies on the near plane and maps to -1, while z =
    // -1 lies on the far plane and maps to 1.
    const Eigen::Vector4f low = ortho.projection * Eigen::Vector4f(0, 0, 0, 1);
    const Eigen::Vector4f high = ortho.projection * Eigen::Vector4f(800, 600, -1, 1);
    EXPECT_TRUE(low.isApprox(Eigen::Vector4f(-1, -1, -1, 1)));
    EXPECT_TRUE(high.isApprox(Eigen::Vector4f(1, 1, 1, 1)));
    EXPECT_FLOAT_EQ(ortho.aspect, 4.f / 3.f);
}

TEST(Projection, TheFrustumKeepsItsReversedDepth)
{
    const Projection frustum = makeFrustum(-1.1f, 1.1f, -1.1f, 1.1f, 7.5f, 11.5f);
    const glm::mat4 standard = glm::frustum(-1.1f, 1.1f, -1.1f, 1.1f, 7.5f, 11.5f);
    // x and y rows as glm's; the depth row with the opposite signs and w = 1 - z.
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(frustum.projection(0, c), standard[c][0], 1e-6f);
        EXPECT_NEAR(frustum.projection(1, c), standard[c][1], 1e-6f);
        // glm indexes by column and then row. Its entry (2, 2) is -(11.5 + 7.5) / 4 = -4.75, where
        // ours is 4.75; its entry (2, 3) is -43.125, where ours is 43.125.
        EXPECT_NEAR(frustum.projection(2, c), -standard[c][2], 1e-5f);
    }
    EXPECT_EQ(frustum.projection(3, 2), -1.f);
    EXPECT_EQ(frustum.projection(3, 3), 1.f);
    // A point on the near plane: z = 4.75 * -7.5 + 43.125 = 7.5, and w = 7.5 + 1 = 8.5 because of
    // the 1 in the last entry. A standard frustum would give w = 7.5, so code that reads depth
    // back must know which maker built the matrix.
    const Eigen::Vector4f clip = frustum.projection * Eigen::Vector4f(0, 0, -7.5f, 1);
    EXPECT_TRUE(clip.isApprox(Eigen::Vector4f(0, 0, 7.5f, 8.5f), 1e-5f)) << clip.transpose();
    EXPECT_FLOAT_EQ(frustum.fovY, 2.f * std::atan2(1.1f, 7.5f));
    EXPECT_FLOAT_EQ(frustum.width, 2.2f);
    EXPECT_EQ(frustum.kind, 0);
}

TEST(Projection, EqualOnlyWhenEveryFieldIsEqual)
{
    const Projection a = makePerspective(1.f, 1.5f, 0.1f, 100.f);
    Projection b = a;
    EXPECT_EQ(a, b);
    // Comparison is exact. This entry is 0 in a perspective matrix, and even a change of 1e-7 must
    // make the two unequal.
    b.projection(3, 1) = 1e-7f;
    EXPECT_NE(a, b);
    b = a;
    b.aspect = std::numeric_limits<float>::quiet_NaN();
    // Comparing the object with itself rules out a shortcut by address or by raw bytes, either of
    // which would call it equal.
    EXPECT_NE(b, b) << "a NaN is never equal";
    b = a;
    b.kind = 1;
    EXPECT_NE(a, b);
}

TEST(RenderItem, CopiesShareTheirFunctions)
{
    int calls = 0;
    RenderItem item;
    item.setStates = [&calls](OglUtils::OglStates*) { ++calls; };
    // Needs more than 32 bits, so a key cut down to 32 on its way through the queue would be
    // caught.
    item.uniformKey = 0x1234567890ull;
    RenderQueues queues;
    for (int i = 0; i < 3; ++i)
        queues.add(2, item);
    for (const RenderItem& copy : queues.buckets[2]) {
        // Same identity means that the copies refer to one function object, so adding an item to a
        // queue does not duplicate its captures.
        EXPECT_EQ(copy.setStates.identity(), item.setStates.identity()) << "not reallocated";
        EXPECT_EQ(copy.uniformKey, 0x1234567890ull);
        copy.setStates(nullptr);
    }
    EXPECT_EQ(calls, 3);
    // Clears only this item's reference; the function lives on as long as a queued copy refers to
    // it.
    item.setStates = nullptr;
    EXPECT_FALSE(item.setStates);
    EXPECT_TRUE(queues.buckets[2][0].setStates) << "the copies keep the function";
}

TEST(RenderQueues, HintsReserveTheBucketsAndOnlyGrow)
{
    // The braces zero the hints, so only bucket 5 starts with a wish.
    RenderQueues::CapacityHints hints {};
    hints[5] = 7;
    {
        // The queues write their sizes back through this pointer, so the hints must outlive them.
        RenderQueues queues(Shadow, &hints);
        EXPECT_EQ(queues.technique, Shadow);
        EXPECT_GE(queues.buckets[5].capacity(), 7u);
        for (int i = 0; i < 40; ++i)
            queues.add(2, RenderItem());
        // One item against a hint of 7: the larger number wins, so the hint stays 7, while bucket
        // 2 rises from 0 to 40.
        queues.add(5, RenderItem());
    }
    EXPECT_EQ(hints[2], 40u);
    EXPECT_EQ(hints[5], 7u) << "hints never shrink";
    // Another technique with the same hints still gets room for 40, so the sizes carry over from
    // one queue set to the next.
    RenderQueues next(Shading, &hints);
    EXPECT_GE(next.buckets[2].capacity(), 40u);
    EXPECT_EQ(int(SssComposite), 5);
}

TEST(RenderRequest, CarriesTheCameraMaskBits)
{
    RenderRequest request;
    request.camera.visibilityMask = 8;
    EXPECT_EQ(request.cameraMaskBits(), 8u);
    EXPECT_EQ(request.frame, nullptr);
    EXPECT_TRUE(request.transform.isIdentity());
}

} // namespace
} // namespace K7Renderer
} // namespace Qvx
