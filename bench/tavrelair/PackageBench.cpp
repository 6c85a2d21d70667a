// Reading a compiled package: 64 entries of 256 KiB in one solid 7z block, every entry extracted in index
// order through PackageArchive, against one plain libarchive pass reading all entry data (the floor: the block
// decoded once). Aim: within 1.3x of the floor.
#include "tavrelair/src/PackageArchive.h"

#include <archive.h>
#include <archive_entry.h>
#include <benchmark/benchmark.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both sizes also enter the totals the benchmarks check: 64 * 262,144 = 16,777,216 bytes per pass.
constexpr int kEntries = 64;
constexpr int kEntrySize = 256 * 1024;

struct Memory
{
    std::string bytes;
};

// libarchive calls this with each piece of output. Returning the full length reports the piece as
// taken; a negative value would make the write fail.
la_ssize_t writeToMemory(archive*, void* client, const void* buffer, size_t length)
{
    static_cast<Memory*>(client)->bytes.append(static_cast<const char*>(buffer), length);
    return la_ssize_t(length);
}

// Compressible but not trivial, so that decoding costs what it does for real graph data.
const std::string& package()
{
    // Built on the first call and then shared. Both benchmarks fetch it before their loops, so
    // building it is never timed.
    static const std::string bytes = [] {
        Memory memory;
        archive* writer = archive_write_new();
        archive_write_set_format_7zip(writer);
        archive_write_open(writer, &memory, nullptr, &writeToMemory, nullptr);
        std::string data(kEntrySize, '\0');
        unsigned state = 12345;
        for (int e = 0; e < kEntries; ++e) {
            for (int i = 0; i < kEntrySize; ++i) {
                // The fixed seed gives the same package on every run. The state is not reset
                // between entries, so their noise differs, and the unsigned overflow simply wraps.
                state = state * 1103515245u + 12345u;
                // Of every 64 bytes, 48 follow a repeating ramp and 16 are noise. With e = 2, byte
                // 10 is (30 + 2) & 0x3F = 32, while byte 50 takes bits 16 to 23 of the state.
                data[i] = char((i % 64 < 48) ? (i * 3 + e) & 0x3F : (state >> 16));
            }
            archive_entry* entry = archive_entry_new();
            archive_entry_set_pathname(entry, ("assemblies/entry" + std::to_string(e) + ".bin").c_str());
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, kEntrySize);
            archive_write_header(writer, entry);
            archive_write_data(writer, data.data(), data.size());
            archive_entry_free(entry);
        }
        // Closing finishes the archive through writeToMemory, so the bytes are complete only after
        // it and must not be copied out earlier.
        archive_write_close(writer);
        archive_write_free(writer);
        return memory.bytes;
    }();
    return bytes;
}

void BM_LibarchiveOnePass(benchmark::State& state)
{
    const std::string& bytes = package();
    std::vector<char> buffer(64 * 1024);
    for (auto _ : state) {
        archive* reader = archive_read_new();
        archive_read_support_format_7zip(reader);
        archive_read_open_memory(reader, bytes.data(), bytes.size());
        archive_entry* entry = nullptr;
        std::size_t total = 0;
        while (archive_read_next_header(reader, &entry) == ARCHIVE_OK) {
            la_ssize_t n;
            // Zero ends an entry and a negative value is an error. Both leave the loop, and an
            // error then shows as a short total below.
            while ((n = archive_read_data(reader, buffer.data(), buffer.size())) > 0)
                total += std::size_t(n);
        }
        archive_read_free(reader);
        if (total != std::size_t(kEntries) * kEntrySize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kEntries * kEntrySize);
}
BENCHMARK(BM_LibarchiveOnePass)->Unit(benchmark::kMillisecond);

void BM_PackageArchiveInIndexOrder(benchmark::State& state)
{
    const std::string& bytes = package();
    std::vector<char> entry;
    for (auto _ : state) {
        // The stream takes its own copy of the package. That copy is part of the measured time,
        // whereas the floor reads the bytes in place.
        std::istringstream stream(bytes);
        // A new archive object per iteration, so each pass starts without anything an earlier
        // object had decoded.
        TavrelAir::PackageArchive archive;
        archive.tryOpen(stream);
        std::size_t total = 0;
        for (std::uint32_t i = 0; i < archive.entryCount(); ++i) {
            if (!archive.extract(i, entry)) {
                state.SkipWithError("extraction failed");
                return;
            }
            // The buffer is expected to be one byte longer than the entry, 262,145 for 262,144, so
            // that byte is left out of the total.
            total += entry.size() - 1;
        }
        if (total != std::size_t(kEntries) * kEntrySize)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(state.iterations() * kEntries * kEntrySize);
}
BENCHMARK(BM_PackageArchiveInIndexOrder)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
