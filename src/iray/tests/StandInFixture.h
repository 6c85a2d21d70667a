#pragma once

#include "RecordingDelegate.h"
#include "iray/src/IRayContext.h"
#include "iray/src/IRayMgr.h"
#include "iray/src/MDLModuleMgr.h"

#include <gtest/gtest.h>

namespace Qvx::IRay::testing {

// The folder the build puts the path tracer and its plug-in in.
inline const std::string standInFolder = LIMNEX_PATHTRACER_DIR;

// A library manager over the real path tracer, initialised, with a recording delegate.
class StandInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        log_ = std::make_shared<RecordingDelegate>();
        ASSERT_EQ(manager_.init({ standInFolder, { log_ } }), 0);
        context_ = manager_.context();
        ASSERT_NE(context_, nullptr);
    }

    void TearDown() override
    {
        if (manager_.isStarted())
            manager_.stop(false);
        manager_.deinit();
    }

    // Configured with the renderer plug-in and started.
    void start()
    {
        ASSERT_TRUE(manager_.configure({ {}, { 9 } }));
        ASSERT_TRUE(manager_.start(false));
    }

    std::shared_ptr<RecordingDelegate> log_;
    IRayMgr manager_;
    IRayContext* context_ = nullptr;
};

// Started, with the tests' MDL modules ("mdl::gallery", "mdl::annotated") on the search path.
class StandInModulesTest : public StandInTest
{
protected:
    void SetUp() override
    {
        StandInTest::SetUp();
        start();
        modules_ = context_->mdlModuleMgr().lock();
        ASSERT_TRUE(modules_);
        ASSERT_TRUE(modules_->addSearchPath(LIMNEX_TEST_DATA_DIR "/mdldefs"));
    }

    void TearDown() override
    {
        modules_.reset();
        StandInTest::TearDown();
    }

    std::shared_ptr<MDLModuleMgr> modules_;
};

} // namespace Qvx::IRay::testing
