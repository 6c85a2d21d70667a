#pragma once

// A preview renderer for the previews' tests: no mesh, and a "scene" written in code that shows the preview
// engine's base-colour texture unchanged over the whole target. Its GL side lives in its own file.
#include "painteditor/src/PreviewRenderer.h"

namespace Qvx::test {

class FakePreviewRenderer : public PreviewRenderer
{
public:
    ResourceScene* meshScene() const override { return nullptr; }
    std::map<int, AbstractResource*> meshMaps() const override { return {}; }
    void setResults(const RenderResults& results) override { results_ = results; }
    void initializeResources(OglUtils::OglContextData&) override { }
    void draw(OglUtils::OglContextData& data, const OglUtils::OglTexture& color, const OglUtils::OglTexture& depth,
        float pixelRatio) override;

    int drawsWithTexture = 0;

private:
    RenderResults results_;
};

} // namespace Qvx::test
