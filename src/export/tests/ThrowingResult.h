#pragma once

#include "renderservice/tests/FakeEngineResult.h"

#include <new>

namespace ExportTest {

// A rendered input whose texture cannot be had: reading it fails as an allocation would.
class ThrowingResult : public RenderServiceTest::FakeEngineResult
{
public:
    ThrowingResult()
        : FakeEngineResult(3)
    {
    }
    Qvx::EngineTexture texture() override { throw std::bad_alloc(); }
};

} // namespace ExportTest
