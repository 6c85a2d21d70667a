// The straight-line preview: its program is accepted by the reference GLSL compiler; the stroke modifier adds
// one line item to bucket 6 only where the line shows, and that list, drawn by the renderer's render-list
// driver, draws on the software renderer a dashed line whose dark and grey dashes are counted from the
// reference position.

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglMesh.h"
#include "paintedition/src/StrokeModifier.h"
#include "renderer/src/DrawList.h"
#include "renderer/src/DrawParameters.h"
#include "renderer/src/DrawQueues.h"
#include "renderer/src/Handle.h"
#include "renderer/src/Mask.h"
#include "renderer/src/World.h"
#include "testsupport/src/GlTestContext.h"

#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

// Fills the two placeholders of a shader template so that it can be compiled on its own. A file
// that can't be opened gives an empty string, which the caller's check of the version line then
// reports.
QString stageText(const QString& file, const char* define)
{
    QFile source(QStringLiteral(LIMNEX_SOURCE_DIR "/src/paintedition/resources/") + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(source.readAll());
    text.replace(QStringLiteral("%{VERSION}"), QStringLiteral("330 core"));
    // The vertex stage passes an empty define, so its placeholder simply disappears; the fragment
    // stage puts a #define in the same place.
    text.replace(QStringLiteral("%{SHADER_TYPE}"), QString::fromLatin1(define));
    return text;
}

TEST(StraightLinesProgram, TheReferenceCompilerAcceptsBothStages)
{
    QProcess probe;
    probe.start(QStringLiteral("glslangValidator"), { QStringLiteral("--version") });
    // waitForFinished also returns false when the program could not be started, so a machine
    // without the compiler skips the test instead of failing it.
    if (!probe.waitForFinished(20000) || probe.exitCode() != 0)
        GTEST_SKIP() << "no glslangValidator";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        const char* file;
        const char* stage;
        const char* define;
    } stages[] = { { "straightLines.vert.glsl", "vert", "" },
        { "straightLines.frag.glsl", "frag", "#define SHADER_FRAGMENT" } };
    for (const auto& s : stages) {
        SCOPED_TRACE(s.file);
        const QString text = stageText(QString::fromLatin1(s.file), s.define);
        ASSERT_TRUE(text.startsWith(QStringLiteral("#version 330 core")));
        // The compiler takes the shader stage from the file extension, so the name has to end in
        // .vert or .frag.
        const QString path = dir.filePath(QStringLiteral("line.") + QString::fromLatin1(s.stage));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        // Closing flushes the text to disk before another process opens the file.
        out.close();
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"), { path });
        ASSERT_TRUE(validator.waitForFinished(60000));
        // The exit code is non-zero when the shader has errors. The compiler writes them to
        // standard output, which becomes the failure message.
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
    }
}

TEST(StraightLinePreview, WindowToNdcSendsTheViewportCornersToTheClipCorners)
{
    const auto m = StrokeModifier::windowToNDC(200, 100);
    // The nine values are a 3 x 3 matrix in column order: m[0] and m[1] belong to x, m[3] and m[4]
    // to y, m[6] and m[7] are the translation. For a width of 200, x = 200 gives 2 - 1 = 1. The y
    // axis turns over, so window y = 0 at the top becomes +1.
    auto apply = [&](float x, float y) {
        return std::array<float, 2> { m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7] };
    };
    EXPECT_EQ(apply(0, 0), (std::array<float, 2> { -1, 1 }));
    EXPECT_EQ(apply(200, 100), (std::array<float, 2> { 1, -1 }));
    EXPECT_EQ(apply(100, 50), (std::array<float, 2> { 0, 0 }));
}

// Draws into an off-screen 96 x 16 texture. A test puts the modifier into line mode, collects a
// frame's draw list, and where the pixels matter executes that list and reads the target back.
class PreviewDrawing : public ::testing::Test
{
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 16;

    void SetUp() override
    {
        ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
        // The GL functions can be loaded only with a current context, so the check of `gl` comes
        // first and every gl call after.
        ASSERT_TRUE(OglUtils::initializeGl());
        context = std::make_unique<OglUtils::OglContextData>();
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        // A white background lets a dash be measured by how far it lowers the red channel from
        // 255.
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        // The viewport is the whole target, so one window pixel is one framebuffer pixel and the
        // dash distances can be checked as pixel columns.
        parameters.camera.viewport = K7Renderer::Region(Eigen::Vector2i(0, 0), Eigen::Vector2i(kWidth, kHeight));
    }
    void TearDown() override
    {
        // The modifier and the context data are released here, while the GL context still exists.
        modifier.reset();
        context.reset();
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }

    // A line stroke in the 3D view ended at `reference`; the cursor hovers `hover`.
    void lineModeAfterStroke(QPoint reference, QPoint cursor, int hover)
    {
        modifier = std::make_unique<StrokeModifier>(nullptr, &world, 4);
        const QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(reference), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_TRUE(modifier->acceptPress(press, 0, 4));
        // The reference is set before the stroke ends and the cursor afterwards: the preview runs
        // from where the last stroke stopped to where the pointer is now.
        modifier->setReferencePosition(reference);
        modifier->endStroke();
        modifier->setCursorPosition(cursor);
        modifier->setHoverViewFlag(hover);
    }

    // Plays one frame of the view whose bits are given. The list is new on each call, so items of
    // earlier frames don't add up.
    K7Renderer::DrawList collect(uint32_t cameraBits)
    {
        K7Renderer::DrawList list;
        parameters.camera.visibilityMask = int32_t(cameraBits);
        modifier->render(list, parameters, *context);
        return list;
    }

    // What the renderer's passes do with the list: every bucket through the render-list driver.
    void execute(const K7Renderer::DrawList& list)
    {
        const float ratio[2] = { 1.f, 1.f };
        const K7Renderer::FrameDescription frame(
            OglUtils::OglTextureDesc { kWidth, kHeight, OglUtils::OglTextureDesc::Immutable, GL_RGBA8 }, ratio);
        K7Renderer::drawQueues(list, 0, K7Renderer::DrawList::kBucketCount, parameters.camera, frame,
            K7Renderer::FrameRenderParameters(), *context);
        glFinish();
    }

    std::vector<unsigned char> pixels()
    {
        std::vector<unsigned char> out(size_t(kWidth * kHeight * 4));
        // With an alignment of 1 the rows are packed without padding, as the index (row * width +
        // x) * 4 requires.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }

    // Members are destroyed in reverse order, so the GL context, declared first, outlives the
    // others. The world likewise outlives the modifier, which holds a pointer to it.
    GlTestContext gl;
    std::unique_ptr<OglUtils::OglContextData> context;
    GLuint texture = 0, framebuffer = 0;
    ecs::World world;
    K7Renderer::DrawParameters parameters;
    std::unique_ptr<StrokeModifier> modifier;
};

TEST_F(PreviewDrawing, OneLineItemInBucket6OnlyWhereTheLineShows)
{
    lineModeAfterStroke(QPoint(4, 8), QPoint(84, 8), 8);
    EXPECT_EQ(world.registry.alive(), 1u) << "the modifier's entity";
    // Sums over all buckets, so an item that lands in a bucket other than 6 is noticed as well.
    auto total = [](const K7Renderer::DrawList& list) {
        size_t n = 0;
        for (const auto& bucket : list.buckets)
            n += bucket.size();
        return n;
    };
    EXPECT_EQ(total(collect(4)), 0u) << "the cursor is over the other view";
    modifier->setHoverViewFlag(4);
    EXPECT_EQ(total(collect(8)), 0u) << "a frame of the other view";
    // The line needs both conditions: the hovered view is 4 and the camera's mask contains 4. The
    // extra bit 16 must not hide it, so the mask is tested by bits and not by equality.
    K7Renderer::DrawList list = collect(4 | 16);
    ASSERT_EQ(list.buckets[6].size(), 1u);
    EXPECT_EQ(total(list), 1u);
    const K7Renderer::DrawItem& item = list.buckets[6][0];
    EXPECT_EQ(item.primitive, uint32_t(GL_LINES));
    EXPECT_NE(item.program, nullptr);
    OglUtils::OglStates states;
    // Depth testing is switched on beforehand, so the check below proves that the item turns it
    // off rather than leaving it as found.
    states.set(OglUtils::OglStates::DepthTest, true);
    item.setStates(&states);
    EXPECT_FALSE(states.has(OglUtils::OglStates::DepthTest));
    EXPECT_TRUE(states.has(OglUtils::OglStates::Blend));
    EXPECT_TRUE(states.has(OglUtils::OglStates::LineSmooth));
    EXPECT_EQ(states.blendSrcRgb, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(states.blendDstAlpha, GLenum(GL_ONE_MINUS_SRC_ALPHA));
    list = collect(4);
    EXPECT_EQ(list.buckets[6].size(), 1u) << "every frame in which the line shows";
    // Destroying the modifier has to remove the entity it created, or the world would keep one for
    // each modifier.
    modifier.reset();
    EXPECT_EQ(world.registry.alive(), 0u);
}

TEST_F(PreviewDrawing, DarkDashesAt4Plus8kAndGreyAt8kFromTheReference)
{
    // A horizontal line from x = 4 to x = 84, eight pixels below the top.
    lineModeAfterStroke(QPoint(4, 8), QPoint(84, 8), 4);
    K7Renderer::DrawList list = collect(4);
    ASSERT_EQ(list.buckets[6].size(), 1u);
    execute(list);
    const std::vector<unsigned char> image = pixels();
    // Window row 8 from the top lies between two framebuffer rows: take the darkest of the rows around it.
    auto red = [&](int x) {
        // glReadPixels counts rows from the bottom. In a height of 16, window y = 8 is the edge
        // between rows 7 and 8; rows 6 to 9 add one on either side for the smoothed line.
        int darkest = 255;
        for (int row = 6; row <= 9; ++row)
            darkest = std::min(darkest, int(image[size_t((row * kWidth + x) * 4)]));
        return darkest;
    };
    EXPECT_EQ(int(image[0]), 255) << "the line stays on its row";
    EXPECT_EQ(red(90), 255) << "nothing beyond the end";
    // Nine periods stay within the line: the last grey sample is at x = 4 + 8 + 64 = 76, short of
    // the end at 84.
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        // Pixel centres at distances 4.5 + 8k (dark) and 8.5 + 8k (grey) from the reference.
        const int dark = red(4 + 4 + 8 * k);
        const int grey = red(4 + 8 + 8 * k);
        // The limits leave room for smoothing, which blends the line with the white background.
        EXPECT_LT(dark, 170) << "dark dash";
        EXPECT_LT(grey, 250) << "grey dash drawn";
        // A solid dark line would pass the two checks above; the difference between neighbouring
        // samples is what proves the dashes.
        EXPECT_GT(grey - dark, 40) << "grey lighter than dark";
    }
}

} // namespace
} // namespace Qvx
