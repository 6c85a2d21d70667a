#pragma once

// Sparse page sizes as a driver with 64 KiB pages reports them, for running the tiled storage on a driver
// without sparse textures: 256 x 256 at 1 byte per texel, 256 x 128 at 2, 128 x 128 at 4, 128 x 64 at 8 and
// 64 x 64 at 16. `emulateSparse` turns hardware-sparse pages on for a shared state and makes no GL storage
// (the layout is tested on the CPU).
#include "oglutils/src/OglTexture.h"
#include "svt/src/SVTSharedState.h"

#include <utility>

namespace Qvx::SVT::TestSupport {

inline std::pair<int, int> emulatedSparsePageSize(GLenum internalFormat)
{
    switch (OglUtils::pixelSize(OglUtils::internalFormatInfo(internalFormat))) {
    case 1:
        return { 256, 256 };
    case 2:
        return { 256, 128 };
    case 4:
        return { 128, 128 };
    case 8:
        return { 128, 64 };
    case 16:
        return { 64, 64 };
    default:
        return { 0, 0 };
    }
}

inline void emulateSparse(SVTSharedState& shared)
{
    shared.hardwareSparse = true;
    shared.sparsePageSize = &emulatedSparsePageSize;
    shared.sparseStorage = [](const OglUtils::OglTextureDesc&) { return GLuint(0); };
}

} // namespace Qvx::SVT::TestSupport
