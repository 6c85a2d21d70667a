/*
 * Defines the accessors of the shared log channels, each holding its name in a function-local
 * static. The language makes that initialisation thread-safe, so any thread may be the first to
 * ask.
 */
#include "log/src/LogChannels.h"

namespace Qvx::LogChannels {

// The text must be a string literal, since QStringLiteral builds its data at compile time.
#define LIMNEX_LOG_CHANNEL(function, text)                                                                             \
    const LogChannel& function()                                                                                       \
    {                                                                                                                  \
        static const LogChannel name = QStringLiteral(text);                                                           \
        return name;                                                                                                   \
    }

LIMNEX_LOG_CHANNEL(archive, "Archive")
LIMNEX_LOG_CHANNEL(hdf5Archive, "Hdf5Archive")
LIMNEX_LOG_CHANNEL(subArchive, "SubArchive")
LIMNEX_LOG_CHANNEL(signalSlot, "Signal Slot")
LIMNEX_LOG_CHANNEL(urlConversion, "UrlConversion")
LIMNEX_LOG_CHANNEL(dataPreset, "Data Preset")
LIMNEX_LOG_CHANNEL(svtPoolFactory, "SVT pool factory")

#undef LIMNEX_LOG_CHANNEL

} // namespace Qvx::LogChannels
