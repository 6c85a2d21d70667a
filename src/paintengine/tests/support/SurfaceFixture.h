#pragma once

// A surface pool over a real readback worker, on top of the render-context fixture, with helpers that make
// surfaces of known content and read them back.
#include "paintengine/src/core/EngineConfiguration.h"
#include "paintengine/src/core/EngineReadbackWorker.h"
#include "paintengine/src/core/EngineSurface.h"
#include "paintengine/src/core/EngineSurfacePool.h"
#include "paintengine/tests/support/PaintEngineFixture.h"

#include <random>

namespace Qvx::PaintEngine::Test {

class SurfaceTest : public PaintEngineGlTest
{
protected:
    void SetUp() override
    {
        PaintEngineGlTest::SetUp();
        if (HasFatalFailure())
            return;
        setIsNvidiaForTests(false);
        setIsAmdForTests(false);
        makePool(uint64_t(1) << 30);
    }
    void TearDown() override
    {
        pool.reset();
        worker.reset();
        PaintEngineGlTest::TearDown();
    }
    void makePool(uint64_t budget)
    {
        pool.reset();
        worker.reset();
        worker = std::make_unique<EngineReadbackWorker>("TEST", nullptr, uint64_t(512) << 20);
        worker->prepareStaging();
        pool = std::make_unique<EngineSurfacePool>(context.get(), budget, worker.get());
    }

    // Pumps the worker until the surface has no pending job.
    void settle(EngineSurface* s)
    {
        for (int i = 0; i < 20000 && s->pendingJob(); ++i) {
            worker->flushBatch();
            pool->pumpReadback();
            if (s->pendingJob())
                QThread::usleep(100);
        }
        ASSERT_EQ(s->pendingJob(), nullptr) << "readback job did not finish";
    }

    static std::vector<uint8_t> noise(size_t bytes, uint32_t seed)
    {
        std::vector<uint8_t> v(bytes);
        std::mt19937 rng(seed);
        for (uint8_t& b : v)
            b = uint8_t(rng());
        return v;
    }

    // RGBA8 pixels, row 0 first: noise in the given 16-pixel blocks, a flat colour elsewhere.
    static std::vector<uint8_t> blocky(
        uint32_t w, uint32_t h, const std::vector<std::pair<uint32_t, uint32_t>>& noisy, uint32_t flat = 0)
    {
        std::vector<uint8_t> v(size_t(w) * h * 4);
        for (size_t i = 0; i < size_t(w) * h; ++i)
            std::memcpy(&v[i * 4], &flat, 4);
        std::mt19937 rng(11);
        for (const auto& [bx, by] : noisy)
            for (uint32_t y = by * 16; y < std::min(h, by * 16 + 16); ++y)
                for (uint32_t x = bx * 16; x < std::min(w, bx * 16 + 16); ++x)
                    for (int c = 0; c < 4; ++c)
                        v[(size_t(y) * w + x) * 4 + c] = uint8_t(rng());
        return v;
    }

    // A resident surface holding the pixels.
    EngineSurfaceRef surfaceWith(uint32_t w, uint32_t h, GLenum format, const void* pixels, uint32_t flags = 0,
        EngineVec2i origin = { 0, 0 }, bool croppable = false)
    {
        EngineSurfaceRef s = pool->createSurface();
        const OglUtils::OglTexture t = makeTexture(w, h, format, pixels, flags);
        s->reset(t, origin, { int32_t(w), int32_t(h) }, croppable);
        return s;
    }

    std::unique_ptr<EngineReadbackWorker> worker;
    std::unique_ptr<EngineSurfacePool> pool;
};

} // namespace Qvx::PaintEngine::Test
