#pragma once

// The fixed vocabularies around channels: the identifier and the names of every channel type, the parsing of
// channel names typed by users and scripts, and the names of the texture formats. All read the channel-type
// table of the paint document model. GUI thread only: the lookup tables are filled on first use without a lock.

#include "data/src/Object.h"

#include <QLatin1String>
#include <QString>
#include <cstdint>

namespace Qvx {

// The value of `parseTextureFormat` for an unknown name and of a missing channel's format.
inline constexpr int noTextureFormat = 9;

// "basecolor", "ambientOcclusion", ...; empty for 0 and for masks of several bits.
QLatin1String channelIdentifier(int type);
// The short ("color") or long ("Base Color") name of one channel bit, or "all"/"All" for 0x0FFFFFFF and
// 0xFFFFFFFF; empty otherwise. The label is the name translated in the context "ChannelType".
QString channelTypeName(uint32_t type, bool shortName);
QString channelTypeLabel(uint32_t type, bool shortName);
// The type of an identifier, ignoring case ("BaseColor", and "scattering0" for the scattering channel); 0 when
// unknown. `ok` may be null.
int channelTypeFromIdentifier(const QString& text, bool* ok = nullptr);
// An identifier, else an alias ("base color", "user 3", "mask" for 0), else the user name of one of `stack`'s
// user channels; 0 when nothing matches. `ok` may be null.
int channelTypeFromName(const QString& text, const Object& stack = Object(), bool* ok = nullptr);
// "sRGB8" ... "RGB32F"; empty outside 0 to 8.
QLatin1String textureFormatName(int format);
// The format of a name, ignoring case; 9 when unknown. `ok` may be null.
int parseTextureFormat(const QString& name, bool* ok = nullptr);

} // namespace Qvx
