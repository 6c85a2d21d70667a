#pragma once

// Sets one capability switch of the GL layer for the life of the object and puts the old value back, so that a
// test takes the path the code picks on a driver without (or with) the feature:
//     ScopedGlCapability noStorage(&OglUtils::GlCapabilities::bufferStorage, false);
// Header-only: the programs that use it link the GL layer already. Test thread, while no other thread reads
// the switches.
#include "oglutils/src/OglCapabilitiesOverride.h"

namespace Qvx {

class ScopedGlCapability
{
public:
    ScopedGlCapability(bool OglUtils::GlCapabilities::*capability, bool value)
        : capability_(capability)
    {
        OglUtils::GlCapabilities changed = OglUtils::glCapabilities();
        saved_ = changed.*capability_;
        changed.*capability_ = value;
        OglUtils::replaceGlCapabilities(changed);
    }
    ~ScopedGlCapability()
    {
        OglUtils::GlCapabilities restored = OglUtils::glCapabilities();
        restored.*capability_ = saved_;
        OglUtils::replaceGlCapabilities(restored);
    }
    ScopedGlCapability(const ScopedGlCapability&) = delete;
    ScopedGlCapability& operator=(const ScopedGlCapability&) = delete;

private:
    bool OglUtils::GlCapabilities::*capability_;
    bool saved_ = false;
};

} // namespace Qvx
