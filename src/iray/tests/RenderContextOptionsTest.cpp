#include "iray/src/RenderContextOptions.h"

#include "StandInFixture.h"
#include "iray/src/TransactionGuard.h"
#include "ptsdk/InterfaceImpl.h"
#include "ptsdk/Values.h"

#include <set>

namespace Qvx::IRay::testing {
namespace {

// A render context that refuses the options it is told to and passes everything else to the real one.
class RefusingRenderContext : public ptsdk::InterfaceImpl<ptsdk::IRender_context>
{
public:
    RefusingRenderContext(ptsdk::IRender_context* real, std::set<std::string> refused)
        : real_(real)
        , refused_(std::move(refused))
    {
        // The handle releases a reference when it goes away, while the caller keeps its own handle
        // to the same context. The extra reference taken here balances that release; without it
        // the context would be destroyed too early.
        real->retain();
    }
    const ptsdk::IData* get_option(const char* name) const override { return real_->get_option(name); }
    ptsdk::Sint32 set_option(const char* name, const ptsdk::IData* value) override
    {
        // A nonzero result means failure. The real context does not hear of a refused write, so
        // reading the option afterwards still gives its former value.
        return refused_.count(name) != 0 ? -2 : real_->set_option(name, value);
    }

private:
    ptsdk::Handle<ptsdk::IRender_context> real_;
    std::set<std::string> refused_;
};

class RenderContextOptionsTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        start();
        TransactionGuard guard = TransactionGuard::change(context_);
        // The scene refers to its parts by name, so these are stored first, each under the name of
        // its own type.
        for (const char* type : { "Group", "Options", "Instance" }) {
            ptsdk::Handle<ptsdk::IInterface> part(guard->create(type));
            ASSERT_EQ(guard->store(part.get(), type, 0), 0);
        }
        ptsdk::Handle<ptsdk::IScene> scene(guard->create<ptsdk::IScene>("Scene"));
        scene->set_rootgroup("Group");
        scene->set_options("Options");
        scene->set_camera_instance("Instance");
        ASSERT_EQ(guard->store(scene.get(), "scene", 0), 0);
        // Preset to a nonzero value and printed if no render context comes back, to give the
        // reason for the failure.
        ptsdk::Sint32 errors = -1;
        renderContext_ = scene->create_render_context(guard.transaction(), "iray", &errors);
        ASSERT_TRUE(renderContext_) << errors;
        // Whatever the set-up logged is dropped, since the tests compare the full list of entries.
        log_->clear();
    }

    void TearDown() override
    {
        // The render context is let go before the base class tears down, so that the handle does
        // not outlive the library it came from.
        renderContext_.reset();
        StandInTest::TearDown();
    }

    ptsdk::Handle<ptsdk::IRender_context> renderContext_;
};

TEST_F(RenderContextOptionsTest, SettersWriteOnlyChangesEachInItsOwnTransaction)
{
    RenderContextOptions options(context_, renderContext_.get());
    // One option with its setter, its getter and the text expected back. The getter turns its
    // value into text, so that float, integer, enumeration and string options fit in one table.
    struct Row
    {
        const char* option;
        std::function<void()> set;
        std::function<bool(std::string&)> get;
        std::string read;
    };
    // std::to_string writes floats with six decimals, so 0.9f becomes "0.900000" and 1/60 becomes
    // "0.016667". Expected and read values both pass through it, which makes the comparison exact
    // to six decimals and no further.
    const auto text = [](auto value) { return std::to_string(value); };
    const Row rows[] = {
        { "batch_update_interval", [&] { options.setBatchUpdateInterval(1e36f); },
            [&](std::string& out) {
                float v;
                // The comma expression fills the text after the getter has succeeded and then
                // yields true. If the getter fails, v is not looked at and the text stays empty.
                return options.batchUpdateInterval(v) && (out = text(v), true);
            },
            text(1e36f) },
        { "interactive_update_interval", [&] { options.setInteractiveUpdateInterval(1.0f / 60); },
            [&](std::string& out) {
                float v;
                return options.interactiveUpdateInterval(v) && (out = text(v), true);
            },
            text(1.0f / 60) },
        { "ui_responsiveness", [&] { options.setUiResponsiveness(0.9f); },
            [&](std::string& out) {
                float v;
                return options.uiResponsiveness(v) && (out = text(v), true);
            },
            text(0.9f) },
        { "min_samples_per_update", [&] { options.setMinSamplesPerUpdate(4); },
            [&](std::string& out) {
                ptsdk::Uint32 v;
                return options.minSamplesPerUpdate(v) && (out = text(v), true);
            },
            "4" },
        { "video_bitrate", [&] { options.setVideoBitrate(5000000); },
            [&](std::string& out) {
                ptsdk::Uint32 v;
                return options.videoBitrate(v) && (out = text(v), true);
            },
            "5000000" },
        { "video_framerate", [&] { options.setVideoFramerate(15); },
            [&](std::string& out) {
                ptsdk::Uint32 v;
                return options.videoFramerate(v) && (out = text(v), true);
            },
            "15" },
        { "video_maxlag", [&] { options.setVideoMaxLag(3); },
            [&](std::string& out) {
                ptsdk::Uint32 v;
                return options.videoMaxLag(v) && (out = text(v), true);
            },
            "3" },
        { "scheduler_mode", [&] { options.setSchedulerMode(1); },
            [&](std::string& out) {
                int v;
                return options.schedulerMode(v) && (out = text(v), true);
            },
            "1" },
        { "video_format", [&] { options.setVideoFormat(2); },
            [&](std::string& out) {
                int v;
                return options.videoFormat(v) && (out = text(v), true);
            },
            "2" },
        { "video_mode", [&] { options.setVideoMode(1); },
            [&](std::string& out) {
                int v;
                return options.videoMode(v) && (out = text(v), true);
            },
            "1" },
        { "bridge_address", [&] { options.setBridgeAddress("10.0.0.1:8080"); },
            [&](std::string& out) { return options.getStringOption("bridge_address", out); }, "10.0.0.1:8080" },
        { "bridge_security_token", [&] { options.setBridgeSecurityToken("secret"); },
            [&](std::string& out) { return options.getStringOption("bridge_security_token", out); }, "secret" },
    };
    for (const Row& row : rows) {
        // The time stamp goes up by one per write transaction. For a row starting at 10 it must
        // read 11 after the first call and still 11 after the second, which sets the same value.
        const quint32 start = context_->timeStamp();
        row.set();
        EXPECT_EQ(context_->timeStamp(), start + 1) << row.option;
        std::string read;
        EXPECT_TRUE(row.get(read)) << row.option;
        EXPECT_EQ(read, row.read) << row.option;
        row.set();
        EXPECT_EQ(context_->timeStamp(), start + 1) << row.option << ": an unchanged value opens no transaction";
    }
    EXPECT_TRUE(log_->entries().empty());

    // Numbers outside an enumeration write its first name.
    options.setVideoFormat(7);
    options.setVideoMode(-1);
    options.setSchedulerMode(9);
    std::string name;
    ASSERT_TRUE(options.getStringOption("video_format", name));
    EXPECT_EQ(name, "h264");
    ASSERT_TRUE(options.getStringOption("video_mode", name));
    EXPECT_EQ(name, "streaming");
    ASSERT_TRUE(options.getStringOption("scheduler_mode", name));
    EXPECT_EQ(name, "batch");

    // A name outside the table reads as the number after it and is written over by any setter.
    ASSERT_TRUE(options.setStringOption("scheduler_mode", "Interactive"));
    // The capital letter keeps "Interactive" from matching, so names are compared with their case.
    // The getter returns false but still writes its argument: -5 is replaced by 2, the number
    // after the last known mode.
    int mode = -5;
    EXPECT_FALSE(options.schedulerMode(mode));
    EXPECT_EQ(mode, 2);
    const quint32 start = context_->timeStamp();
    // The number read back was 2 and 2 is being set, yet a transaction is opened, because a failed
    // read does not count as an unchanged value. Since 2 is outside the enumeration, the first
    // name, "batch", is written.
    options.setSchedulerMode(2);
    EXPECT_EQ(context_->timeStamp(), start + 1);
    ASSERT_TRUE(options.getStringOption("scheduler_mode", name));
    EXPECT_EQ(name, "batch");

    // Unlike the enumeration getter above, a failed float read leaves the argument as it was.
    float missing = 3.0f;
    EXPECT_FALSE(options.getFloat32Option("no_such_option", missing));
    EXPECT_EQ(missing, 3.0f);
    EXPECT_FALSE(options.getFloat32Option("video_mode", missing)) << "a string is no float";
}

TEST_F(RenderContextOptionsTest, RefusedWritesAreLoggedAndTheTokenNeverIs)
{
    // The refusing context wraps the real one and lives as long as this handle. The wrapper gets a
    // plain pointer to it, so the handle has to be declared first.
    ptsdk::Handle<ptsdk::IRender_context> refusing(new RefusingRenderContext(renderContext_.get(),
        { "min_samples_per_update", "batch_update_interval", "bridge_security_token", "video_mode" }));
    RenderContextOptions options(context_, refusing.get());
    options.setMinSamplesPerUpdate(16);
    options.setBatchUpdateInterval(0.5f);
    options.setBridgeSecurityToken("do-not-log-me");
    // The log line shows the name that was to be written, 'batch', and not the number 2.
    options.setVideoMode(2);
    // The general string function is called directly with the token's option name and must hide
    // the value as well, so the protection does not depend on the dedicated setter.
    EXPECT_FALSE(options.setStringOptionIfChanged("bridge_security_token", "do-not-log-me"));
    // Five refused writes give five lines in call order. The two for the token end after the
    // option name, while the others quote the value, with the float as '0.500000'.
    EXPECT_EQ(log_->entries(),
        (std::vector<RecordingDelegate::Entry> { { "Fail to set option 'min_samples_per_update' to '16'", "(null)", 1 },
            { "Fail to set option 'batch_update_interval' to '0.500000'", "(null)", 1 },
            { "Fail to set option 'bridge_security_token'", "(null)", 1 },
            { "Fail to set option 'video_mode' to 'batch'", "(null)", 1 },
            { "Fail to set option 'bridge_security_token'", "(null)", 1 } }));
    ptsdk::Uint32 samples = 0;
    // Reads still pass through to the real context, which never received the 16.
    ASSERT_TRUE(options.minSamplesPerUpdate(samples));
    EXPECT_EQ(samples, 0u) << "the render context keeps its value";

    // Without a render context nothing is read or written.
    RenderContextOptions none(context_, nullptr);
    const quint32 start = context_->timeStamp();
    none.setUiResponsiveness(0.5f);
    float value = 0;
    EXPECT_FALSE(none.uiResponsiveness(value));
    EXPECT_EQ(context_->timeStamp(), start);
}

} // namespace
} // namespace Qvx::IRay::testing
