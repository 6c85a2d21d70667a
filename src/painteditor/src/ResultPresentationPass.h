#pragma once

// Draws a rendered image (usually a linear floating-point render) into a target texture for display: through
// the application's post effects and colour profile when both the pass's mask and the application allow them,
// else converting linear values to sRGB ("qt:///linear2sRGB") when only the image is floating point, else a
// plain copy. The material preview and the path-tracer viewport each own one and call present once per image.
//
// The post effects and the colour profile come from their modules through PresentationServices; while none is
// installed the pass converts or copies.
//
// Threads: the GL thread of the caller, with the context of `glState` current; the destructor deletes the
// intermediate texture through the OpenGL manager's context. The header reaches no GL header, so widget code
// on Qt's GL headers may hold a pass.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace Qvx {

namespace OglUtils {
class OglContextData;
class OglProgram;
struct OglStates;
struct OglTexture;
} // namespace OglUtils

// The three view values the post effects take.
struct PresentationViewSettings
{
    int32_t mode = 0;
    float exposure = 0.f;
    uint32_t flags = 0;
};

// What the application offers the pass; absent until the post-effects and colour-profile modules install it.
struct PresentationServices
{
    // Renders the post effects of `source` (with `secondInput`) into `target`.
    std::function<void(const OglUtils::OglTexture& source, const OglUtils::OglTexture& secondInput,
        const OglUtils::OglTexture& target, const PresentationViewSettings& view, bool postEffectsFlag,
        OglUtils::OglContextData& glState)>
        postEffects;
    // The colour profile is on.
    std::function<bool()> colorProfileEnabled;
    // Draws `image` through the colour profile into the bound framebuffer with `states`.
    std::function<void(
        const OglUtils::OglTexture& image, const OglUtils::OglStates& states, OglUtils::OglContextData& glState)>
        colorProfile;

    static PresentationServices& installed();
};

class ResultPresentationPass
{
public:
    enum Step : int
    {
        PostEffects = 1,
        ColorProfile = 2,
    };

    // `enabledSteps`: the steps this pass may apply (the material preview allows ColorProfile only).
    static std::unique_ptr<ResultPresentationPass> create(int enabledSteps);
    ~ResultPresentationPass();
    ResultPresentationPass(const ResultPresentationPass&) = delete;
    ResultPresentationPass& operator=(const ResultPresentationPass&) = delete;

    // The steps the application offers: PostEffects when the post effects exist, ColorProfile when the colour
    // profile is on.
    static int availablePresentationSteps();

    void setPostEffectsFlag(bool flag) { postEffectsFlag_ = flag; }

    // Presents `source` into level 0 of `target`. `viewportRect` (min x, min y, max x, max y) restricts the
    // drawing when it is not empty and no post effects run. Post effects on a target that is not floating
    // point go through an RGBA16F intermediate, which is then drawn through linear -> sRGB (or the colour
    // profile).
    void present(const OglUtils::OglTexture& target, const OglUtils::OglTexture& secondInput,
        const OglUtils::OglTexture& source, const PresentationViewSettings& viewSettings,
        const std::array<int32_t, 4>& viewportRect, OglUtils::OglContextData& glState);

    // The intermediate texture (0 when none), for inspection.
    uint32_t intermediateTexture() const { return intermediateTexture_; }
    // Deletes the intermediate texture now; the context must be current.
    void releaseGlResources();

private:
    explicit ResultPresentationPass(int enabledSteps);

    int enabledSteps_;
    bool postEffectsFlag_ = false;
    const OglUtils::OglProgram* linearToSrgbProgram_ = nullptr;
    // The intermediate's name and size (RGBA16F).
    uint32_t intermediateTexture_ = 0;
    uint32_t intermediateWidth_ = 0;
    uint32_t intermediateHeight_ = 0;
};

// GL_FLOAT or GL_HALF_FLOAT components.
bool isFloatingPointFormat(uint32_t internalFormat);

} // namespace Qvx
