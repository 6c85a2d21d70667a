#pragma once

// The scene renderer's render modes: 0 "ogl", 1 "irt", 2 "iray", 3 "blend" and the remote modes 4 "irt_cloud",
// 5 "iray_cloud", 6 "nitro_cloud"; each remote mode stands for a local one. Tables only; any thread.

#include <vector>

namespace Qvx {
namespace IRay {

namespace RenderModes {
constexpr int Ogl = 0;
constexpr int Irt = 1;
constexpr int Iray = 2;
constexpr int Blend = 3;
constexpr int IrtCloud = 4;
constexpr int IrayCloud = 5;
constexpr int NitroCloud = 6;
constexpr int Count = 7;
} // namespace RenderModes

// The name the renderer is asked by; "" outside the table.
const char* renderModeName(int mode);
bool isRemoteRenderMode(int mode);
// 1 for 4, 2 for 5 and 6, every other mode itself.
int localRenderMode(int mode);
// 4 for 1; 5 then 6 for 2; none for the others.
std::vector<int> remoteRenderModes(int mode);

// The same, as the render service names them.
inline bool isCloudRenderMode(int mode)
{
    return isRemoteRenderMode(mode);
}

inline std::vector<int> cloudRenderModes(int mode)
{
    return remoteRenderModes(mode);
}

} // namespace IRay
} // namespace Qvx
