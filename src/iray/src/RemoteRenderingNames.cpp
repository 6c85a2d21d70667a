/*
 * Converts settings between numbers and names through four constant tables, the number being the
 * row index. Both directions share a pair of templates that take the table size from the array
 * type, so a new row at the end needs no other change here.
 */
#include "iray/src/RemoteRenderingNames.h"

#include <iterator>

namespace Qvx {
namespace IRay {

namespace {

const char* const serviceKinds[] = { "iray_server", "vca" };
const char* const videoFormats[] = { "h264", "lossless", "png", "jpg" };
const char* const videoModes[] = { "streaming", "synchronous", "batch" };
const char* const schedulerModes[] = { "batch", "interactive" };

// The fallback row is not range-checked, so callers must pass a valid index.
template <std::size_t N> const char* nameOf(const char* const (&table)[N], int value, int other)
{
    return value >= 0 && value < int(N) ? table[value] : table[other];
}

// Matching is exact and case-sensitive. An unknown name gives the table size: "bmp" as a video
// format gives 4, which converts back to "h264".
template <std::size_t N> int numberOf(const char* const (&table)[N], const std::string& name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == table[i])
            return int(i);
    return int(N);
}

} // namespace

const char* serviceKindName(int kind)
{
    // Unknown kinds fall back to row 1, "vca"; the other tables use row 0.
    return nameOf(serviceKinds, kind, 1);
}

int serviceKindFromName(const std::string& name)
{
    return numberOf(serviceKinds, name);
}

const char* videoFormatName(int format)
{
    return nameOf(videoFormats, format, 0);
}

int videoFormatFromName(const std::string& name)
{
    return numberOf(videoFormats, name);
}

const char* videoModeName(int mode)
{
    return nameOf(videoModes, mode, 0);
}

int videoModeFromName(const std::string& name)
{
    return numberOf(videoModes, name);
}

const char* schedulerModeName(int mode)
{
    return nameOf(schedulerModes, mode, 0);
}

int schedulerModeFromName(const std::string& name)
{
    return numberOf(schedulerModes, name);
}

} // namespace IRay
} // namespace Qvx
