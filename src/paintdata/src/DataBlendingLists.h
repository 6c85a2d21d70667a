#pragma once

// The per-channel blending lists that new layers, folders, fills and action groups start with. Every entry is
// {mask, mode, opacity 1} and is inserted in front of the entries already there, so the entry added last
// comes first; the lists below therefore end with the entries they add first.

#include "paintdata/src/DataSharedValues.h"

namespace Qvx {
namespace PaintData {

// Inserts {channelTypes, mode, 1.0} at index 0.
void addChannelBlending(DataArray<DataBlending>& list, std::uint32_t channelTypes, DataBlendingMode mode);

// Standard blending: adds height with LinearDodge, normal with NM_Oriented, ambient occlusion with Multiply,
// then every other channel type by ascending bit with Normal (28 entries: scattering first, base colour
// 25th, then ambient occlusion, normal and height). With `singleEntry` (a fill made without channels) it adds
// the one entry {0, Normal} instead.
void standardLayerBlending(DataArray<DataBlending>& list, bool singleEntry = false);

// One entry per channel type with the same mode, added by ascending bit (the list holds them by descending
// bit: scattering first, base colour last). Instance layers and pass-through groups use Passthru.
void oneModeLayerBlending(DataArray<DataBlending>& list, DataBlendingMode mode);

} // namespace PaintData
} // namespace Qvx
