#include "tavrelair/src/RenderResultNumerical.h"
#include "tavrelair/src/RenderToken.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace TavrelAir;

namespace {

// The render thread attaches tokens and delivers results while a host thread cancels and takes them: every
// count must come out exact and every result must have exactly one owner.
TEST(RenderTokenThreadTest, CancelsOnAHostThreadWhileTheRenderThreadAttachesAndDelivers)
{
    constexpr int rounds = 20000;
    auto token = Details::RenderToken::create();
    std::atomic<int> attached { 0 };
    std::atomic<int> taken { 0 };
    std::thread render([&] {
        for (int i = 0; i < rounds; ++i) {
            token->attach();
            ++attached;
            token->setResult(RenderResultNumericalBase::create(Integer, &i));
            // Queues let go of tokens on this thread as well.
            if (i % 2)
                token->releaseFromQueue();
        }
    });
    std::thread host([&] {
        // Each cancel answers one attach, so no cancel ever meets a count of zero.
        for (int cancels = 0; cancels < rounds;) {
            if (cancels < attached.load()) {
                token->cancelRequest();
                ++cancels;
            }
            if (RenderResultBase* result = token->takeResult()) {
                ++taken;
                frameworkDelete(result);
            }
        }
    });
    render.join();
    host.join();
    EXPECT_EQ(token->requestCount(), 1u);
    EXPECT_EQ(token->useCount(), 1u + rounds - rounds / 2);
    EXPECT_TRUE(token->isComputed());
    if (RenderResultBase* last = token->takeResult()) {
        ++taken;
        frameworkDelete(last);
    }
    EXPECT_GE(taken.load(), 1);
}

} // namespace
