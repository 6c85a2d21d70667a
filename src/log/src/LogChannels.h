#pragma once

// The names of the log channels that modules below the application share, built on first use so that no
// static initialiser of another file can see them empty. Read-only after their first use; any thread.
#include "log/src/LogManager.h"

namespace Qvx::LogChannels {

// Entry URLs checked against their archive's own URL.
const LogChannel& archive();
// Corruption and checksum reports of the HDF5 container.
const LogChannel& hdf5Archive();
const LogChannel& subArchive();
// A slot without a matching signal.
const LogChannel& signalSlot();
// Refused resource-URL conversions.
const LogChannel& urlConversion();
// Preset archives: invalid presets, identifier collisions.
const LogChannel& dataPreset();
// The sparse-texture pool: its configuration and the failures of its disk cache.
const LogChannel& svtPoolFactory();

} // namespace Qvx::LogChannels
