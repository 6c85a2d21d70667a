/*
 * Checks the two records that carry a render request and its result. The first test changes a
 * `RenderDesc` one field at a time to show that equality notices each change. The wrapper tests
 * feed `RenderResultWrapper` with fake engine results of a chosen status, then with real GL
 * textures to follow who deletes them and how often the fence is waited on. Those with real
 * textures need a GL context, which has to be made before the texture and outlive the result.
 */
#include "FakeEngineResult.h"
#include "oglutils/src/OglInclude.h"
#include "oglutils/src/OglTexture.h"
#include "renderer/src/TexturesGroup.h"
#include "renderservice/src/RenderDesc.h"
#include "renderservice/src/RenderResultWrapper.h"
#include "testsupport/src/GlTestContext.h"

#include <functional>
#include <gtest/gtest.h>

using namespace Qvx;
using namespace RenderServiceTest;

namespace {

// The values set here differ from those in the cases below, for example uid 42 against 43 and
// resolution 8, 7 against 9 or 8. The reserved fields, options 0 to 2 and the flags keep their
// defaults, so a new default equal to a case's value would make that case fail.
RenderDesc sampleDesc()
{
    RenderDesc d;
    d.uid = 42;
    d.resolutionLog2 = { { 8, 7 } };
    d.channel = 3;
    d.output = 1;
    d.renderOptions.kind = 1;
    return d;
}

} // namespace

// Every field takes part in equality, the render options as much as the request.
TEST(RenderDescTest, DescsAreEqualOnlyWhenEveryFieldIs)
{
    const struct
    {
        const char* field;
        std::function<void(RenderDesc&)> change;
    } cases[] = {
        { "uid", [](RenderDesc& d) { d.uid = 43; } },
        { "reserved 0", [](RenderDesc& d) { d.reserved[0] = 1; } },
        { "reserved 1", [](RenderDesc& d) { d.reserved[1] = -1; } },
        { "width", [](RenderDesc& d) { d.resolutionLog2[0] = 9; } },
        { "height", [](RenderDesc& d) { d.resolutionLog2[1] = 8; } },
        { "channel", [](RenderDesc& d) { d.channel = 4; } },
        { "output", [](RenderDesc& d) { d.output = 2; } },
        { "kind", [](RenderDesc& d) { d.renderOptions.kind = 2; } },
        { "option 0", [](RenderDesc& d) { d.renderOptions.option0 = 0; } },
        { "option 1", [](RenderDesc& d) { d.renderOptions.option1 = 5; } },
        { "option 2", [](RenderDesc& d) { d.renderOptions.option2 = 0; } },
        { "flag 0", [](RenderDesc& d) { d.renderOptions.flag0 = 1; } },
        { "flag 1", [](RenderDesc& d) { d.renderOptions.flag1 = 1; } },
    };
    const RenderDesc base = sampleDesc();
    EXPECT_TRUE(base == sampleDesc());
    for (const auto& c : cases) {
        // A fresh copy for each case, so exactly one field differs and the changes do not add up.
        RenderDesc other = base;
        c.change(other);
        EXPECT_FALSE(base == other) << c.field;
        EXPECT_TRUE(base != other) << c.field;
    }
    // The request half is what the engine registers; it ignores the options.
    RenderDesc optionsOnly = base;
    optionsOnly.renderOptions.kind = 4;
    EXPECT_TRUE(base.request() == optionsOnly.request());
}

// Runs each status through a wrapper twice, before and after it is marked taken. No surface counts
// as news but not as complete, and a tiled delivery is new without being complete either.
TEST(RenderResultWrapperTest, NewTextureAndCompletenessFollowTheEngineStatus)
{
    const struct
    {
        int status;
        bool hasNewTexture;
        bool complete;
        bool withoutTexture;
    } cases[] = {
        { 0, false, false, false },
        { IEngineResult::NothingDelivered, false, false, false },
        { IEngineResult::NoSurface, true, false, true },
        { IEngineResult::TextureDelivered, true, true, false },
        { IEngineResult::TiledDelivered, true, false, false },
    };
    for (const auto& c : cases) {
        RenderResultWrapper w(std::make_unique<FakeEngineResult>(c.status));
        EXPECT_EQ(w.hasNewTexture(), c.hasNewTexture) << c.status;
        EXPECT_EQ(w.isComplete(), c.complete) << c.status;
        EXPECT_EQ(w.finishedWithoutTexture(), c.withoutTexture) << c.status;
        EXPECT_FALSE(w.partialUpdate());
        EXPECT_FALSE(w.wasComplete());
        // Taking ends the news but not the completeness, which still comes from the result's
        // status.
        w.markTaken();
        EXPECT_FALSE(w.hasNewTexture()) << c.status;
        EXPECT_EQ(w.isComplete(), c.complete) << c.status;
    }
    EXPECT_EQ(RenderResultWrapper(std::make_unique<FakeEngineResult>(3)).size(), QSize(-1, -1));
    EXPECT_EQ(RenderResultWrapper(std::make_unique<FakeEngineResult>(3), QSize(256, 128)).size(), QSize(256, 128));
    // A wrapper without a result must answer these questions with false instead of reaching
    // through the null pointer.
    EXPECT_FALSE(RenderResultWrapper(nullptr).hasNewTexture());
    EXPECT_FALSE(RenderResultWrapper(nullptr).finishedWithoutTexture());
}

// A texture group stores the wrapper itself and resolves it through the result's fence; a result finished
// without a surface is not stored.
TEST(RenderResultWrapperTest, TexturesGroupsTakeItAsATextureSource)
{
    // Declared first and so destroyed last: the fake result deletes its texture in its destructor,
    // and the context must still exist then.
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();
    auto result = std::make_unique<FakeEngineResult>(IEngineResult::TextureDelivered, makeTexture());
    // The wrapper owns the result from the next line on; this pointer only reads the counter and
    // is valid as long as `delivered` lives.
    FakeEngineResult* fake = result.get();
    const RenderResultPtr delivered(new RenderResultWrapper(std::move(result)));
    const RenderResultPtr empty(new RenderResultWrapper(std::make_unique<FakeEngineResult>(IEngineResult::NoSurface)));
    TexturesGroup group;
    group.setTextures(QString(), { { 0x1, delivered }, { 0x2, empty } });
    EXPECT_TRUE(group.contains(TexturesGroup::DocumentChannelKey { QString(), 0x1 }));
    EXPECT_FALSE(group.contains(TexturesGroup::DocumentChannelKey { QString(), 0x2 }));
    EXPECT_EQ(
        group.texture(TexturesGroup::DocumentChannelKey { QString(), 0x1 }).glTexture().id, delivered->texture().id);
    // One wait comes from the group resolving its entry and one from the direct `texture()` call
    // above, so storing the wrapper did not wait at all.
    EXPECT_EQ(fake->fenceWaits, 2);
    // Held directly, the result is never consumed.
    EXPECT_TRUE(delivered->hasNewTexture());
}

// The result keeps what `texture` returns and deletes it with itself; what `takeTexture` returns is the
// caller's, and a second take has nothing left.
TEST(RenderResultWrapperTest, TakingATextureHandsItsOwnershipOver)
{
    GlTestContext gl;
    ASSERT_TRUE(gl.isValid()) << gl.error().toStdString();

    bool deleted = false;
    // Remembers the name past the inner scope, where the wrapper and its result are already gone.
    GLuint kept = 0;
    {
        auto result = std::make_unique<FakeEngineResult>(IEngineResult::TextureDelivered, makeTexture(), &deleted);
        FakeEngineResult* fake = result.get();
        RenderResultWrapper w(std::move(result), QSize(4, 2));
        // Looking does not take: the result keeps the 4 by 2 texture and the wrapper still reports
        // it as new.
        const OglUtils::OglTexture seen = w.texture();
        EXPECT_NE(seen.id, 0u);
        EXPECT_EQ(seen.desc.width, 4u);
        EXPECT_EQ(seen.desc.height, 2u);
        EXPECT_EQ(seen.desc.internalFormat, GLenum(GL_RGBA8));
        EXPECT_EQ(fake->fenceWaits, 1);
        EXPECT_TRUE(w.hasNewTexture());
        kept = seen.id;
    }
    // The flag shows that the result was destroyed with its wrapper, the next check that its
    // texture went too.
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(glIsTexture(kept));

    deleted = false;
    GLuint taken = 0;
    {
        RenderResultWrapper w(
            std::make_unique<FakeEngineResult>(IEngineResult::TextureDelivered, makeTexture(), &deleted));
        const OglUtils::OglTexture t = w.takeTexture();
        taken = t.id;
        EXPECT_NE(taken, 0u);
        EXPECT_FALSE(w.hasNewTexture());
        // The fake cleared its record on the first take, so the second finds name 0.
        EXPECT_EQ(w.takeTexture().id, 0u);
    }
    // The result is destroyed here as well, but the texture outlives it, and the test as its new
    // owner has to delete it.
    EXPECT_TRUE(deleted);
    EXPECT_TRUE(glIsTexture(taken));
    glDeleteTextures(1, &taken);

    // Status 2 counts as new until a take; the take yields name 0 and still ends that.
    RenderResultWrapper nothing(std::make_unique<FakeEngineResult>(IEngineResult::NoSurface));
    EXPECT_EQ(nothing.takeTexture().id, 0u);
    EXPECT_FALSE(nothing.hasNewTexture());
}
