#pragma once

#include "export/src/DocChannelsNormalVEP.h"

namespace Qvx {

// The document channels with every map's alpha added.
class DocChannelsNormalWithAlphaVEP : public DocChannelsNormalVEP
{
public:
    static const char* const kUrl;
    DocChannelsNormalWithAlphaVEP();
};

} // namespace Qvx
