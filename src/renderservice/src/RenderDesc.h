#pragma once

#include "renderservice/src/OutputOptions.h"
#include "renderservice/src/OutputRequest.h"

#include <vector>

namespace Qvx {

// One request for the rendered output of one document object: the output request itself and how it is to be
// delivered. A value type, copied whole; two descs are equal when every field is.
struct RenderDesc : OutputRequest
{
    OutputOptions renderOptions;

    const OutputRequest& request() const { return *this; }

    bool operator==(const RenderDesc& o) const
    {
        return OutputRequest::operator==(o) && renderOptions == o.renderOptions;
    }
    bool operator!=(const RenderDesc& o) const { return !(*this == o); }
};

using RenderDescList = std::vector<RenderDesc>;

} // namespace Qvx
