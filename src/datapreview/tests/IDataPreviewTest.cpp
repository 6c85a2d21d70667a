/*
 * Follows the one preview service reached through IDataPreview::instance(): null at first, then
 * the installed object, and null again once that object is destroyed or null is installed. The
 * stub gives empty answers, as only its lifetime matters here.
 */
#include "datapreview/src/IDataPreview.h"

#include <gtest/gtest.h>

namespace Qvx {
namespace {

struct EmptyPreview : IDataPreview
{
    IEngineFrontEnd* engine() const override { return nullptr; }
    PreviewMesh meshMaps(int) const override { return {}; }
    AbstractResource* environmentMap() const override { return nullptr; }
    AbstractResource* maskEnvironmentMap() const override { return nullptr; }
    ResourceShader* shader() const override { return nullptr; }
    ResourceShader* defaultShader() const override { return nullptr; }
};

TEST(DataPreviewContext, IsNullUntilInstalledAndAServiceThatGoesIsNoLongerReached)
{
    ASSERT_EQ(IDataPreview::instance(), nullptr);
    EmptyPreview other;
    {
        EmptyPreview preview;
        IDataPreview::setInstance(&preview);
        EXPECT_EQ(IDataPreview::instance(), &preview);
        // Another service going leaves the installed one alone.
        {
            // Its destructor runs while the other service is installed, so clearing has to depend
            // on which object goes.
            EmptyPreview passing;
        }
        EXPECT_EQ(IDataPreview::instance(), &preview);
    }
    EXPECT_EQ(IDataPreview::instance(), nullptr);
    // This one is still alive, so only the explicit null can clear it.
    IDataPreview::setInstance(&other);
    IDataPreview::setInstance(nullptr);
    EXPECT_EQ(IDataPreview::instance(), nullptr);
}

} // namespace
} // namespace Qvx
