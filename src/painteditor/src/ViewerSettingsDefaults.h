#pragma once

// Making the display-settings records known to the data framework, the settings of a project that has none
// stored, and the label of a solo-channel value. GUI thread.

#include "data/src/Object.h"

#include <QString>
#include <cstdint>

namespace Qvx {

class DataContext;

// Registers the ten records with their factories, once; a class already registered is left as it is, so this
// may run any number of times. Needed before stored settings are decoded (decoding creates records by name).
void registerViewerSettingsClasses();

// A new context (owned by the caller) whose root is a ViewerSettingsData showing the material mode, with a
// tool overlay, camera frame, symmetry and sampling record, and "perModeData" holding a SettingsSolo, a
// SettingsAdditionalMap and a SettingsMaterial, in mode order. No shader instance, no environment.
DataContext* createDefaultViewerSettings();

// The label of a solo-channel value: "Mask" and "Normal+Height+Mesh" (context "ChannelType") for the two
// viewer-only values, otherwise the channel presenter's label for that type and `channel` (the texture set's
// channel of that type, or a null Object).
QString soloChannelLabel(std::uint32_t channelType, const Object& channel);

} // namespace Qvx
