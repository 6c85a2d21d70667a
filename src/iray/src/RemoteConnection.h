#pragma once

// The remote-rendering settings: owned by the cluster manager, which alone changes them, and read by the
// scene renderer when it tunes a render context. A plain value; guarded by whoever shares it.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

struct RemoteConnection
{
    using SPtr = std::shared_ptr<RemoteConnection>;

    int serviceKind = 0;
    std::string bridgeAddress;
    std::string bridgeSecurityToken;
    // Numbers of the video-mode and video-format tables (RemoteRenderingNames.h).
    int videoMode = 0;
    int videoFormat = 0;
    int videoMaxLag = 3;
    int videoBitrate = 5000000;
    int videoFramerate = 15;
    bool firstFlag = true;
    bool secondFlag = true;
    std::string proxyAddress;
    std::string proxyUser;
    std::string proxyPassword;
};

} // namespace IRay
} // namespace Qvx
