#pragma once

// The parameters of the renderer's built-in tone mapper, written as attributes of one camera element. Keeps
// the last value written of each and writes only a different one, each in a change transaction of its own;
// never reads them back. Used on the thread that owns the renderer context; no lock.

#include <memory>
#include <string>

namespace Qvx {
namespace IRay {

class Context;

class ToneMapperController
{
public:
    // The kinds of `setToneMapper`: 1 "mia_exposure_photographic", 2 "tm_custom_tonemapper", others none.
    ToneMapperController(Context* context, const std::string& cameraName);
    ~ToneMapperController();
    ToneMapperController(const ToneMapperController&) = delete;
    ToneMapperController& operator=(const ToneMapperController&) = delete;

    // Back to the defaults, every attribute written again; a failed write does not stop the others.
    void reset();

    bool setToneMapper(int kind);
    bool setInternalToneMapper(bool value);
    bool setCm2Factor(float value);
    bool setWhitepoint(float red, float green, float blue, float alpha);
    bool setFilmIso(float value);
    bool setCameraShutter(float value);
    bool setFNumber(float value);
    bool setVignetting(float value);
    bool setCrushBlacks(float value);
    bool setBurnHighlights(float value);
    bool setBurnHighlightsPerComponent(bool value);
    bool setSaturation(float value);
    bool setGamma(float value);

private:
    struct Impl_;
    std::unique_ptr<Impl_> impl_;
};

} // namespace IRay
} // namespace Qvx
