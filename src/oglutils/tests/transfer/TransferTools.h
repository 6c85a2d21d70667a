#pragma once

#include "../GlFixture.h"

#include <string>

namespace Qvx::TransferTest {

using OglTest::ColorTarget;
using OglTest::GlLogCapture;

// The module's GL fixture; tests that provoke driver errors on purpose call tolerateGlErrors().
class GlTransferTest : public OglTest::GlTest
{
protected:
    void tolerateGlErrors()
    {
        if (debug_)
            debug_->clear();
    }
};

// Runs a command line; its exit code, with standard output and error collected into `output`.
int runTool(const std::string& command, std::string* output = nullptr);

// Whether a captured GL-library log line of that severity contains `part`.
bool hasLine(const GlLogCapture& capture, int severity, const std::string& part);

} // namespace Qvx::TransferTest
