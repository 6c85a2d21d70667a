// The straight-line preview program: accepted by the reference GLSL compiler, and drawn for real on the
// software renderer as a dashed line whose dark and grey dashes are counted from the reference position.

#include "paintedition/src/StraightLinePreview.h"

#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglProgramCache.h"
#include "paintedition/src/StrokeModifier.h"
#include "testsupport/src/GlTestContext.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

QString stageText(const QString& file, const char* define)
{
    QFile source(QStringLiteral(LIMNEX_SOURCE_DIR "/src/paintedition/resources/") + file);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(source.readAll());
    text.replace(QStringLiteral("%{VERSION}"), QStringLiteral("330 core"));
    text.replace(QStringLiteral("%{SHADER_TYPE}"), QString::fromLatin1(define));
    return text;
}

TEST(StraightLinesProgram, TheReferenceCompilerAcceptsBothStages)
{
    QProcess probe;
    probe.start(QStringLiteral("glslangValidator"), { QStringLiteral("--version") });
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
        ASSERT_FALSE(text.isEmpty());
        ASSERT_TRUE(text.startsWith(QStringLiteral("#version 330 core")));
        const QString path = dir.filePath(QStringLiteral("line.") + QString::fromLatin1(s.stage));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.toUtf8());
        out.close();
        QProcess validator;
        validator.start(QStringLiteral("glslangValidator"), { path });
        ASSERT_TRUE(validator.waitForFinished(60000));
        EXPECT_EQ(validator.exitCode(), 0) << validator.readAllStandardOutput().toStdString();
    }
}

TEST(StraightLinePreview, WindowToNdcSendsTheViewportCornersToTheClipCorners)
{
    const auto m = StraightLinePreview::windowToNDC(QRect(0, 0, 200, 100));
    auto apply = [&](float x, float y) {
        return std::array<float, 2> { m[0] * x + m[3] * y + m[6], m[1] * x + m[4] * y + m[7] };
    };
    EXPECT_EQ(apply(0, 0), (std::array<float, 2> { -1, 1 }));
    EXPECT_EQ(apply(200, 100), (std::array<float, 2> { 1, -1 }));
    EXPECT_EQ(apply(100, 50), (std::array<float, 2> { 0, 0 }));
}

TEST(StraightLinePreview, DrawsDarkDashesAt4Plus8kAndGreyAt8kFromTheReference)
{
    GlTestContext context;
    ASSERT_TRUE(context.isValid()) << context.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    const int width = 96, height = 16;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);

    {
        OglUtils::OglProgramCache cache;
        StraightLinePreview preview;
        // A horizontal line from x = 4 to x = 84, eight pixels below the top.
        ASSERT_TRUE(preview.draw(cache, QRect(0, 0, width, height), QPoint(4, 8), QPoint(84, 8)));
        glFinish();
    }
    std::vector<unsigned char> pixels(size_t(width * height * 4));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Window row 8 from the top lies between the rows 7 and 8 from the bottom: take the darker of the two.
    auto red = [&](int x) {
        int darkest = 255;
        for (int row = 6; row <= 9; ++row)
            darkest = std::min(darkest, int(pixels[size_t((row * width + x) * 4)]));
        return darkest;
    };
    EXPECT_EQ(int(pixels[0]), 255) << "the line stays on its row";
    EXPECT_EQ(red(90), 255) << "nothing beyond the end";
    for (int k = 0; k < 9; ++k) {
        SCOPED_TRACE(k);
        // Pixel centres at distances 4.5 + 8k (dark) and 8.5 + 8k (grey) from the reference.
        const int dark = red(4 + 4 + 8 * k);
        const int grey = red(4 + 8 + 8 * k);
        EXPECT_LT(dark, 170) << "dark dash";
        EXPECT_LT(grey, 250) << "grey dash drawn";
        EXPECT_GT(grey - dark, 40) << "grey lighter than dark";
    }
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

TEST(StraightLinePreview, TheModifierDrawsItsLineOnlyWhereItShows)
{
    GlTestContext context;
    ASSERT_TRUE(context.isValid()) << context.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    const int width = 64, height = 16;
    GLuint texture = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    auto darkPixels = [&] {
        std::vector<unsigned char> pixels(size_t(width * height * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int count = 0;
        for (size_t i = 0; i < pixels.size(); i += 4)
            count += pixels[i] < 200 ? 1 : 0;
        return count;
    };
    {
        OglUtils::OglProgramCache cache;
        StrokeModifier modifier;
        const QMouseEvent press(
            QEvent::MouseButtonPress, QPointF(4, 8), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
        ASSERT_TRUE(modifier.acceptPress(press, 0, 4));
        modifier.setReferencePosition(QPoint(4, 8));
        modifier.endStroke();
        modifier.setCursorPosition(QPoint(60, 8));
        modifier.setHoverViewFlag(8); // the cursor is over the 2D view
        EXPECT_FALSE(modifier.drawPreview(cache, QRect(0, 0, width, height), 4));
        EXPECT_EQ(darkPixels(), 0);
        modifier.setHoverViewFlag(4);
        EXPECT_FALSE(modifier.drawPreview(cache, QRect(0, 0, width, height), 8)) << "a frame of the other view";
        ASSERT_TRUE(modifier.drawPreview(cache, QRect(0, 0, width, height), 4));
        glFinish();
        EXPECT_GT(darkPixels(), 10);
    }
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
}

} // namespace
} // namespace Qvx
