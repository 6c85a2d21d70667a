#pragma once

// Pairing low-poly and high-poly meshes by name: "Head_low_01" and "Head_high" share the base name "Head" and
// so the match key.
//
// The suffix pair is one per process, made on first use from any thread; the bake run writes the user's
// suffixes into it before a bake, on the baking thread, while nothing else reads it.

#include <QSharedPointer>
#include <QString>
#include <QStringRef>
#include <cstdint>

namespace Qvx::Baking {

// Element 0 is the low-poly suffix, element 1 the high-poly suffix.
using SuffixPair = QSharedPointer<QString>;

// The process-wide pair, "_low" and "_high" until someone writes into it.
SuffixPair& meshNameSuffixes();

// The name before the first occurrence of whichever suffix comes first (case-sensitive); the whole name when
// neither occurs.
QStringRef meshBaseName(const QString& name, const QString& lowSuffix, const QString& highSuffix);

// MurmurHash3 (x86, 32 bits, seed 0) of the UTF-8 base name up to its first NUL; 0 for an empty base name.
std::uint32_t meshMatchKey(const SuffixPair& suffixes, const QString& name);

// The hash itself, for any bytes.
std::uint32_t murmurHash3(const char* data, std::size_t length, std::uint32_t seed = 0);

} // namespace Qvx::Baking
