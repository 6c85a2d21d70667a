/*
 * Checks the rendering configuration component through its return codes: which combinations of
 * resource, host and renderer can be switched, and how the MDL and resource path lists grow and
 * shrink. Each test fetches the component through the NeurayTest fixture and calls it directly.
 * The first test depends on its order, because the same CPU query is refused before the iray
 * plugin is loaded and accepted after it.
 */
#include "NeurayFixture.h"
#include "ptsdk/IPluginConfiguration.h"
#include "ptsdk/IRenderingConfiguration.h"

#include <string>

namespace ptsdk::testing {
namespace {

using RenderingConfigurationTest = NeurayTest;

TEST_F(RenderingConfigurationTest, TheCpuServesEveryLoadedRendererUntilDisabled)
{
    Handle<IRendering_configuration> configuration = component<IRendering_configuration>();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->get_gpu_count(0), 0u);
    EXPECT_EQ(configuration->get_gpu_description(1, 0), nullptr);

    bool enabled = true;
    // No renderer is loaded yet.
    EXPECT_EQ(configuration->is_enabled(IRendering_configuration::CPU_ID, 0, "iray", &enabled), -3);
    ASSERT_EQ(component<IPlugin_configuration>()->load_plugin_library(LIMNEX_IRAY_PLUGIN), 0);

    // Each row after the first spoils one argument of the good call, so each code points at one
    // fault: -1 the resource, -2 the host, -3 an unknown renderer, -4 a null renderer name.
    const struct
    {
        Uint32 resource;
        Uint32 host;
        const char* renderer;
        Sint32 result;
    } rows[] = {
        { IRendering_configuration::CPU_ID, 0, "iray", 0 },
        { 1, 0, "iray", -1 },
        { IRendering_configuration::CPU_ID, 1, "iray", -2 },
        { IRendering_configuration::CPU_ID, 0, "irt", -3 },
        { IRendering_configuration::CPU_ID, 0, nullptr, -4 },
    };
    for (const auto& row : rows) {
        // Reset for each row, so a true afterwards can only come from this call; refused rows must
        // leave it false.
        enabled = false;
        EXPECT_EQ(configuration->is_enabled(row.resource, row.host, row.renderer, &enabled), row.result)
            << row.resource << " " << row.host;
        EXPECT_EQ(enabled, row.result == 0);
        EXPECT_EQ(configuration->set_enabled(row.resource, row.host, row.renderer, true), row.result);
    }

    // Both switches are read back, since a zero code alone would not show that the state changed.
    ASSERT_EQ(configuration->set_enabled(IRendering_configuration::CPU_ID, 0, "iray", false), 0);
    ASSERT_EQ(configuration->is_enabled(IRendering_configuration::CPU_ID, 0, "iray", &enabled), 0);
    EXPECT_FALSE(enabled);
    ASSERT_EQ(configuration->set_enabled(IRendering_configuration::CPU_ID, 0, "iray", true), 0);
    ASSERT_EQ(configuration->is_enabled(IRendering_configuration::CPU_ID, 0, "iray", &enabled), 0);
    EXPECT_TRUE(enabled);
}

TEST_F(RenderingConfigurationTest, PathsAreKeptOnceInOrderAndRemovingAnAbsentOneIsRefused)
{
    Handle<IRendering_configuration> configuration = component<IRendering_configuration>();
    ASSERT_TRUE(configuration);
    EXPECT_EQ(configuration->add_mdl_path("/a"), 0);
    EXPECT_EQ(configuration->add_mdl_path("/b"), 0);
    // The repeated add reports success, yet the length stays 2 and /b stays at index 1.
    EXPECT_EQ(configuration->add_mdl_path("/a"), 0);
    EXPECT_EQ(configuration->add_mdl_path(nullptr), -1);
    ASSERT_EQ(configuration->get_mdl_paths_length(), 2u);
    EXPECT_STREQ(configuration->get_mdl_path(1), "/b");
    EXPECT_EQ(configuration->get_mdl_path(2), nullptr);
    EXPECT_EQ(configuration->remove_mdl_path("/c"), -2);
    // Removal closes the gap: /b moves from index 1 to index 0.
    EXPECT_EQ(configuration->remove_mdl_path("/a"), 0);
    EXPECT_STREQ(configuration->get_mdl_path(0), "/b");

    EXPECT_EQ(configuration->get_resource_paths_length(), 0u);
    EXPECT_EQ(configuration->add_resource_path("/r"), 0);
    // /b is still in the MDL list at this point, so the refusal shows that the two lists are
    // separate.
    EXPECT_EQ(configuration->remove_resource_path("/b"), -2);
    EXPECT_EQ(configuration->remove_resource_path("/r"), 0);
    EXPECT_EQ(configuration->get_resource_paths_length(), 0u);
}

} // namespace
} // namespace ptsdk::testing
