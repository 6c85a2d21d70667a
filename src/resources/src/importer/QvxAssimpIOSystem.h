#pragma once

#include <assimp/IOStream.hpp>
#include <assimp/IOSystem.hpp>
#include <string>

namespace Qvx {

class AbstractArchive;

// Makes every path the importer sees a URL served by the application's archives, so meshes import from
// folders, Qt resources ("qt:///...") and project containers alike, and scene caches are written into them.
// Paths are fully encoded URL texts. Made with the importer's allocator: the importer or exporter deletes it.
class QvxAssimpIOSystem : public Assimp::IOSystem
{
public:
    ~QvxAssimpIOSystem() override;
    bool Exists(const char* path) const override;
    char getOsSeparator() const override;
    Assimp::IOStream* Open(const char* path, const char* mode = "rb") override;
    void Close(Assimp::IOStream* stream) override;
    // Byte for byte, case included: archive entries are case-sensitive.
    bool ComparePaths(const char* one, const char* second) const override;

    // The local path of a file URL (for readers that must open files themselves), else the text unchanged;
    // empty when longer than the importer's 1023-byte strings.
    std::string nativePath(const char* path) const;
};

} // namespace Qvx
