/*
 * Runs a table of published states through chooseOutputKind and compares the kind chosen for each
 * combination of editing, background stack and tiled outputs. The function keeps no state between
 * calls here, so rows are independent and a new rule needs only a new row.
 */
#include "engineintegration/src/OutputKind.h"

#include <gtest/gtest.h>

using Qvx::chooseOutputKind;
using Qvx::PublishedOutputState;

// The registration decision of one output from what was published for it: -1 stands for "left alone".
TEST(OutputKind, FollowsThePublishedResultEditingAndBackground)
{
    const PublishedOutputState absent;
    // The second flag marks the result dirty; the third and fourth tell a tiled result from a
    // whole texture.
    const PublishedOutputState dirtyTiled { true, true, true, false };
    const PublishedOutputState dirtyWhole { true, true, false, true };
    const PublishedOutputState cleanTiled { true, false, true, false };
    const PublishedOutputState cleanWhole { true, false, false, true };
    const struct
    {
        const char* name;
        PublishedOutputState published;
        bool editing, background, tiled;
        // Editing alone can decide a row: a clean tiled result is left alone (-1) while editing,
        // but afterwards gives 2 with tiled outputs and 1 with whole textures.
        int kind;
    } cases[] = {
        { "absent, tiled outputs", absent, false, false, true, 2 },
        { "absent, whole textures", absent, false, false, false, 1 },
        { "absent while editing", absent, true, false, true, 2 },
        { "absent in a background stack", absent, false, true, true, 0 },
        { "dirty whole texture, tiled outputs", dirtyWhole, false, false, true, 4 },
        { "dirty whole texture, whole textures", dirtyWhole, false, false, false, 1 },
        { "dirty whole texture while editing", dirtyWhole, true, false, true, 4 },
        { "dirty tiled", dirtyTiled, true, false, true, 2 },
        { "dirty in a background stack", dirtyTiled, false, true, true, 2 },
        { "clean coarse result after editing", cleanTiled, false, false, true, 2 },
        { "clean coarse result after editing, whole textures", cleanTiled, false, false, false, 1 },
        { "clean coarse result while editing", cleanTiled, true, false, true, -1 },
        { "clean whole texture", cleanWhole, false, false, true, -1 },
        { "clean whole texture in a background stack", cleanWhole, false, true, true, -1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto kind = chooseOutputKind(c.published, c.editing, c.background, c.tiled);
        // An empty optional becomes -1, which no real kind in the table uses.
        EXPECT_EQ(kind ? *kind : -1, c.kind);
    }
}
