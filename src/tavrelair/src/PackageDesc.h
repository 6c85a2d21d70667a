#pragma once

#include "tavrelair/src/FormatOptions.h"
#include "tavrelair/src/FrameworkString.h"
#include "tavrelair/src/GraphDesc.h"
#include "tavrelair/src/GraphInstance.h"
#include "tavrelair/src/LinkDataAssembly.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace TavrelAir {

// The parsed, read-only description of one compiled package: its graphs with their outputs, inputs and
// presets, its icons, and its assembly as shared link data. A finished description may be read from several
// threads; descriptions may be built on several threads at once.
class PackageDesc
{
public:
    using Icons = std::map<std::u16string, vector<std::uint8_t>, std::less<std::u16string>,
        aligned_allocator<std::pair<const std::u16string, vector<std::uint8_t>>, 16>>;

    PackageDesc();
    // From the bytes of a whole package, taken apart by the linker.
    PackageDesc(const void* packageBytes, std::size_t size, FormatOptions options);
    // From the assembly bytes and the description text given apart (no bytes and size 0 when only the
    // description is needed).
    PackageDesc(const void* assemblyBytes, std::size_t size, const char* xmlText, FormatOptions options);
    // The text, icons and link data of `other`, read again with other options.
    PackageDesc(const PackageDesc& other, FormatOptions options);
    PackageDesc(const PackageDesc&) = delete;
    PackageDesc& operator=(const PackageDesc&) = delete;
    virtual ~PackageDesc();

    // Appends a new graph instance per graph, in order.
    void instantiate(vector<GraphInstance::SPtr>& instances) const;

    std::uint32_t assetUid = 0;
    vector<GraphDesc> graphs;
    string xmlDescription;
    Details::LinkDataAssembly::SPtr linkData;
    // Live graph instances made from this package's graphs.
    std::atomic<std::uint64_t> instanceCount { 0 };
    Icons icons;

private:
    bool readXml();
    void applyOptions(FormatOptions options);
    void read(FormatOptions options);
};

} // namespace TavrelAir
