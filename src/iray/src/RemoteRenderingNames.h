#pragma once

// The value tables of remote rendering and of the scheduler: numbers as the program keeps them, names as the
// renderer takes them. Names compare exactly (case-sensitive). Pure functions; any thread.

#include <string>

namespace Qvx {
namespace IRay {

// 0 "iray_server", 1 "vca"; another name gives 2, another number "vca".
const char* serviceKindName(int kind);
int serviceKindFromName(const std::string& name);
// 0 "h264", 1 "lossless", 2 "png", 3 "jpg"; another name gives 4, another number "h264".
const char* videoFormatName(int format);
int videoFormatFromName(const std::string& name);
// 0 "streaming", 1 "synchronous", 2 "batch"; another name gives 3, another number "streaming".
const char* videoModeName(int mode);
int videoModeFromName(const std::string& name);
// 1 "interactive", every other number "batch"; "batch" gives 0, "interactive" 1, another name 2.
const char* schedulerModeName(int mode);
int schedulerModeFromName(const std::string& name);

} // namespace IRay
} // namespace Qvx
