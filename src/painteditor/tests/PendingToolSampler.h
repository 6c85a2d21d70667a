#pragma once

// A tool-texture sampler that answers nothing at once: it keeps each request with its callback, and the test
// answers them when it wants.
#include "painteditor/src/IToolTextureSampler.h"

#include <vector>

namespace Qvx::test {

class PendingToolSampler : public IToolTextureSampler
{
public:
    struct Pending
    {
        ToolTextureRequest request;
        std::function<void(ToolTexture)> done;
    };

    std::optional<ToolTexture> sample(const ToolTextureRequest& request, std::function<void(ToolTexture)> done) override
    {
        pending.push_back({ request, std::move(done) });
        return std::nullopt;
    }
    QSize thumbnailSize() const override { return QSize(200, 120); }

    std::vector<Pending> pending;
};

} // namespace Qvx::test
