#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace TavrelAir {

// Reads a compiled package: a 7z archive over a standard input stream (not owned; it must outlive the
// archive). Opening walks the headers once for the entry names and sizes. Extraction keeps a forward cursor
// over the archive: entries taken in index order decode each solid block once; going back reopens.
//
// One thread at a time.
class PackageArchive
{
public:
    // Entries above this size are refused: a forged header must not make the reader allocate gigabytes.
    static constexpr std::uint64_t maxEntrySize = 256ull << 20;

    PackageArchive();
    ~PackageArchive();
    PackageArchive(const PackageArchive&) = delete;
    PackageArchive& operator=(const PackageArchive&) = delete;

    // A new archive on the heap; a stream that is not a 7z archive, or a damaged one, gives 0 entries.
    static std::unique_ptr<PackageArchive> open(std::istream& stream);
    // Opens this object on the stream (closing what it had open).
    PackageArchive& openInPlace(std::istream& stream);
    // The same, answering whether the archive opened.
    bool tryOpen(std::istream& stream);
    // Only attaches the stream, for a later open.
    void setStream(std::istream& stream);

    std::uint32_t entryCount() const;
    // False when the index is not below the entry count.
    bool entryName(std::uint32_t index, std::u16string& name) const;
    // The first entry, in index order, with exactly this name.
    bool findEntry(const std::u16string& name, std::uint32_t& index) const;
    // Folders are entries too; they extract as one zero byte.
    bool isFolder(std::uint32_t index) const;
    // Replaces `bytes` by the entry's bytes and one zero byte. False (bytes unchanged) for an index out of
    // range, an entry above `maxEntrySize`, a decoding error or data short of the declared size.
    bool extract(std::uint32_t index, std::vector<char>& bytes);
    // Set once an open was attempted, also when it failed.
    bool isOpen() const;
    void close();

    // The names the reader goes by elsewhere.
    bool entryPath(std::uint32_t index, std::u16string& path) const { return entryName(index, path); }

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

namespace Details {
using SevenZipReader = PackageArchive;
} // namespace Details

} // namespace TavrelAir
