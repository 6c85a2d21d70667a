#pragma once

#include "export/src/DocChannelsNormalVEP.h"

namespace Qvx {

// The project's default preset: colour maps as RGB, grey maps as one channel.
class DocChannelsNormalNoAlphaVEP : public DocChannelsNormalVEP
{
public:
    static const char* const kUrl;
    DocChannelsNormalNoAlphaVEP();
};

} // namespace Qvx
