// The manager's tree (defaults, copies of loaded trees, resets), its switches and camera with the signals each
// change sends, the logo's fade, and the logo's place on the framebuffer.

#include "data/src/DataContext.h"
#include "oglutils/src/OglCapabilities.h"
#include "oglutils/src/OglContextData.h"
#include "oglutils/src/ScreenQuad.h"
#include "posteffects/src/DataPostEffectsParameters.h"
#include "posteffects/src/PostEffectsManager_.h"
#include "testsupport/src/GlTestContext.h"

#include <QSignalSpy>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace Qvx {
namespace {

// Drives a manager directly and watches it through two signal spies, one for redraw requests and
// one for camera changes. The manager keeps its own copy of a parameter tree and listens to edits
// of that copy, while a separate switch turns the effects on and starts the logo's fade. The fade
// is moved by setting its time, so the tests do not wait for a clock. The spies need the manager
// to exist first, which the order of the members ensures. The last test adds an OpenGL context to
// look at the drawn logo.
class PostEffectsManagerTest : public ::testing::Test
{
protected:
    PostEffectsManager_ manager;
    QSignalSpy redraws { &manager, &PostEffectsManager_::redrawRequested };
    QSignalSpy cameras { &manager, &PostEffectsManager_::cameraDataChanged };
};

// The default tree has an object for each effect, so code can edit an effect without creating it
// first.
TEST_F(PostEffectsManagerTest, ANewManagerHoldsTheDefaultTreeWithEverythingOff)
{
    const Object root = manager.parameters();
    ASSERT_TRUE(root.is<DataPostEffectsParameters>());
    EXPECT_FALSE(root.getBool("enable"));
    for (const char* member : { "dofParameters", "toneMapParameters", "colorCorrection", "glareParameters",
             "temporalAntialiasParameters", "vignette", "lensDistortion", "subsurfaceScatteringParameters" }) {
        const Object effect = root.getObject(member);
        ASSERT_TRUE(effect.isValid()) << member;
        EXPECT_FALSE(effect.getBool("enable")) << member;
    }
    EXPECT_EQ(root.getObject("vignette").as<DataVignetteParameters>()->strength, 0.2f);
    EXPECT_FALSE(manager.isEnabled());
    EXPECT_FALSE(manager.isYebisDOFEnabled());
    // Both accessors must lead to the same root object.
    EXPECT_EQ(manager.rootObject(), root);
}

// One row per event: what it sends.
TEST_F(PostEffectsManagerTest, EachEventSendsItsSignals)
{
    // A context apart from the manager's own, so edits here show whether the manager kept a link
    // to the source of a loaded tree.
    DataContext loaded;
    Object loadedRoot = loaded.create<DataPostEffectsParameters>();
    loadedRoot.setObject("vignette", loaded.create<DataVignetteParameters>());
    // An ordinary object serves as camera; what counts here is whether the handle differs from the
    // one before.
    const Object cameraA = loaded.create<DataVignetteParameters>();
    // Filled by one row and used by the next, which is why it lives outside the table.
    Object previous;
    // The rows build on one another and must stay in this order. The tree's enable member is not
    // the manager's switch: after the first row sets the member, switching on still sends a
    // redraw, while repeating it through the other setter sends none. Replacing the tree sends
    // nothing by itself.
    const struct
    {
        const char* event;
        std::function<void()> run;
        int redraws;
        int cameras;
    } table[] = {
        { "an edit of the tree", [&] { manager.parameters().setPrimitive("enable", Primitive(true)); }, 1, 0 },
        { "switching on", [&] { manager.setEnabled(true); }, 1, 0 },
        { "switching on again", [&] { manager.setPostEffectsEnabled(true); }, 0, 0 },
        { "another camera", [&] { manager.setCamera(cameraA); }, 0, 1 },
        { "the same camera", [&] { manager.setCamera(cameraA); }, 0, 0 },
        { "no camera", [&] { manager.setCamera(Object()); }, 0, 1 },
        { "a loaded tree", [&] { manager.setParameters(loadedRoot); }, 0, 0 },
        { "an edit of the loaded context", [&] { loadedRoot.setPrimitive("enable", Primitive(true)); }, 0, 0 },
        { "an edit of the copy",
            [&] { manager.parameters().getObject("vignette").setPrimitive("strength", Primitive(0.5f)); }, 1, 0 },
        { "the defaults",
            [&] {
                // Keeps the tree about to be replaced, so the next row can show that edits of it
                // no longer ask for redraws.
                previous = manager.parameters();
                manager.setParameters(Object());
            },
            0, 0 },
        { "an edit of the previous tree", [&] { previous.setPrimitive("enable", Primitive(false)); }, 0, 0 },
        { "an edit of the defaults", [&] { manager.parameters().setPrimitive("enable", Primitive(true)); }, 1, 0 },
        { "switching off", [&] { manager.setEnabled(false); }, 1, 0 },
    };
    // Switching on starts the fade, whose steps also request redraws and would spoil the counts;
    // at one hour long it hardly moves.
    manager.logoFade().setDuration(60 * 60 * 1000); // no fade steps during the table
    for (const auto& row : table) {
        // Emptied before each event, so a row's count is its own.
        redraws.clear();
        cameras.clear();
        row.run();
        EXPECT_EQ(redraws.size(), row.redraws) << row.event;
        EXPECT_EQ(cameras.size(), row.cameras) << row.event;
    }
    // The loaded tree was copied, not taken: its vignette kept its strength.
    EXPECT_EQ(loadedRoot.getObject("vignette").as<DataVignetteParameters>()->strength, 0.2f);
}

TEST_F(PostEffectsManagerTest, DepthOfFieldCountsOnlyWithTheGlobalSwitch)
{
    Object dof = manager.parameters().getObject("dofParameters");
    dof.setPrimitive("enable", Primitive(true));
    EXPECT_FALSE(manager.isYebisDOFEnabled());
    // This one reports the effect's own switch alone; the queries checked after the global switch
    // is on need both.
    EXPECT_TRUE(manager.isDepthOfFieldEnabled());
    manager.setEnabled(true);
    EXPECT_TRUE(manager.isYebisDOFEnabled());
    EXPECT_TRUE(manager.isDofEnabled());
    EXPECT_TRUE(manager.isDepthOfFieldActive());
    dof.setPrimitive("enable", Primitive(false));
    EXPECT_FALSE(manager.isYebisDOFEnabled());
    // A tree without its depth-of-field object answers false.
    DataContext loaded;
    // A root from the factory has a null child here, and the manager's copy keeps it null, so the
    // query must cope with a missing object.
    manager.setParameters(loaded.create<DataPostEffectsParameters>());
    EXPECT_FALSE(manager.isYebisDOFEnabled());
}

TEST_F(PostEffectsManagerTest, TheLogoFadesInHoldsAndFadesOutOverSixSeconds)
{
    EXPECT_EQ(manager.logoOpacity(), 0.f);
    manager.setEnabled(true);
    QVariantAnimation& fade = manager.logoFade();
    ASSERT_EQ(fade.state(), QAbstractAnimation::Running);
    // Opacity rises linearly over the first 300 ms, holds at 1, and falls over the last 600 ms: at
    // 5700 of 6000 ms half of the fall is done, giving 0.5.
    const struct
    {
        int ms;
        float opacity;
    } table[] = { { 0, 0.f }, { 150, 0.5f }, { 300, 1.f }, { 3000, 1.f }, { 5400, 1.f }, { 5700, 0.5f } };
    for (const auto& row : table) {
        // Cleared in each row, so the count after the loop belongs to the last step alone, from
        // 5400 to 5700 ms, where the opacity changes from 1 to 0.5.
        redraws.clear();
        // Setting the time updates the value at once, without an event loop.
        fade.setCurrentTime(row.ms);
        EXPECT_NEAR(manager.logoOpacity(), row.opacity, 1e-4) << row.ms;
    }
    EXPECT_EQ(redraws.size(), 1); // every step asks for a redraw
    // A fade still running goes on when the effects are switched off and on again.
    manager.setEnabled(false);
    // Switching off does not stop the fade and switching on does not restart a running one, so the
    // time stays at 5700.
    manager.setEnabled(true);
    EXPECT_EQ(fade.currentTime(), 5700);
    // Reaching the full duration stops the animation, and the opacity ends at 0, so no logo
    // remains.
    fade.setCurrentTime(6000);
    EXPECT_EQ(fade.state(), QAbstractAnimation::Stopped);
    EXPECT_EQ(manager.logoOpacity(), 0.f);
    // One that has ended starts again.
    manager.setEnabled(false);
    manager.setEnabled(true);
    EXPECT_EQ(fade.state(), QAbstractAnimation::Running);
    EXPECT_EQ(fade.currentTime(), 0);
}

TEST_F(PostEffectsManagerTest, TheLogoIsDrawnCentredAtTheBottomAtItsPixelSize)
{
    // Declared outside the inner block, so the context outlives the context data created within
    // it.
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    ASSERT_TRUE(OglUtils::initializeGl());
    OGLHelpers::releaseScreenQuad();
    {
        OglUtils::OglContextData context;
        // The odd width makes the centring round: a logo 320 pixels wide leaves 681, which is
        // split into 340 on the left and 341 on the right.
        const int width = 1001, height = 100;
        OglUtils::OglTexture target { OglUtils::createTexture(GL_TEXTURE_2D),
            { uint32_t(width), uint32_t(height), OglUtils::OglTextureDesc::Immutable, GL_RGBA8 } };
        target.setTextureData();
        context.framebufferBinder.attachTextures(target, 0, OglUtils::OglTexture());
        glViewport(0, 0, width, height);
        // Cleared to zero in alpha too, so a non-zero alpha in the rows read back comes from the
        // logo.
        glClearColor(0.f, 0.f, 0.f, 0.f);
        glClear(GL_COLOR_BUFFER_BIT);
        manager.drawLogo(context); // no fade yet: nothing drawn
        manager.setEnabled(true);
        // The middle of the hold, where the opacity is 1.
        manager.logoFade().setCurrentTime(3000);
        manager.drawLogo(context);
        std::vector<uint8_t> row(size_t(width) * 4);
        // OpenGL counts rows from the bottom: row 38 crosses the logo and row 80 lies above it.
        glReadPixels(0, 38, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row.data());
        std::vector<uint8_t> above(size_t(width) * 4);
        glReadPixels(0, 80, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, above.data());
        // -1 stands for no drawn pixel found, so an empty row fails the checks below.
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            if (row[size_t(x) * 4 + 3] != 0) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // 340 to 659 inclusive is 320 pixels, so the logo is not stretched with the framebuffer.
        EXPECT_EQ(first, 340);
        EXPECT_EQ(last, 659);
        // Each byte of the upper row must be zero, colour as well as alpha.
        EXPECT_EQ(std::count(above.begin(), above.end(), uint8_t(0)), long(above.size()));
        glDeleteTextures(1, &target.id);
        // The manager is a fixture member and outlives this context, so its OpenGL objects are
        // released here while the context is still there.
        manager.releaseGl();
        OGLHelpers::releaseScreenQuad();
    }
}

} // namespace
} // namespace Qvx
