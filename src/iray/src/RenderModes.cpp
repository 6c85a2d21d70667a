/*
 * Maps render mode numbers to names and translates between local modes and their remote
 * counterparts, without any state.
 */
#include "iray/src/RenderModes.h"

namespace Qvx {
namespace IRay {

const char* renderModeName(int mode)
{
    static const char* const names[RenderModes::Count]
        = { "ogl", "irt", "iray", "blend", "irt_cloud", "iray_cloud", "nitro_cloud" };
    return mode >= 0 && mode < RenderModes::Count ? names[mode] : "";
}

bool isRemoteRenderMode(int mode)
{
    // Relies on the remote modes being consecutive, 4 to 6; a remote mode numbered elsewhere would
    // be missed here.
    return mode >= RenderModes::IrtCloud && mode <= RenderModes::NitroCloud;
}

int localRenderMode(int mode)
{
    if (mode == RenderModes::IrtCloud)
        return RenderModes::Irt;
    if (mode == RenderModes::IrayCloud || mode == RenderModes::NitroCloud)
        return RenderModes::Iray;
    return mode;
}

std::vector<int> remoteRenderModes(int mode)
{
    if (mode == RenderModes::Irt)
        return { RenderModes::IrtCloud };
    if (mode == RenderModes::Iray)
        return { RenderModes::IrayCloud, RenderModes::NitroCloud };
    return {};
}

} // namespace IRay
} // namespace Qvx
