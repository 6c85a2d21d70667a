// Script modules and plug-in items reach the core application through K7CoreApplication_::instance(), which
// makes one, with its own resources registry, when none exists. Left to the next test, that core would hold
// the process's registry in place of the one the next fixture makes, and what the fixture registers could
// not be found. So every test here ends with no core application, whatever its fixture made on the way.
#include "k7applicationstate/src/K7CoreApplication.h"

#include <gtest/gtest.h>

namespace {

class CoreApplicationPerTest : public ::testing::EmptyTestEventListener
{
    // After the fixture is gone, so nothing it held still points at the core.
    void OnTestEnd(const ::testing::TestInfo&) override { Qvx::K7CoreApplication_::destroyInstance(); }
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new CoreApplicationPerTest);
    return true;
}();

} // namespace
