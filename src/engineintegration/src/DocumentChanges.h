#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Qvx {

// One finished change of the document, as the engine is told about it.
struct DocumentChange
{
    uint64_t objectUid = 0;
    std::string member;
    uint32_t flags = 0;
};

using DocumentChanges = std::vector<DocumentChange>;

} // namespace Qvx
