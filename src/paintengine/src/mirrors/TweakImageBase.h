#pragma once

// The image bindings of procedural graph inputs: what image an image input of a graph gets, converted to the
// colour space, alpha convention, layout and padding the input asks for in its options. The kinds differ in
// where the image comes from (a render-graph input of the filter node, a map rendered from the mesh, a
// source) and in the colour space of what they supply (`traits`). The converted surface is kept between
// graph runs and pinned in video memory while the graph holds it. Engine thread only.

#include "paintengine/src/core/EngineSurfaceReader.h"
#include "paintengine/src/core/EngineSurfaceRef.h"
#include "paintengine/src/core/EngineTileRendererBase.h"
#include "paintengine/src/mirrors/EngineSourceFormat.h"
#include "paintengine/src/tiles/EngineTileConversion.h"
#include "tavrelair/src/InputImage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TavrelAir {
class InputDescBase;
class InputInstanceBase;
} // namespace TavrelAir

namespace Qvx::PaintEngine {
class EngineRenderContext;
class EngineSurfacePool;
class EngineTiledSurface;
class EngineTileRendererQueue;
class EngineSourceRender;

// What an update of a binding converts with: the conversion's context (render context, pool, where pad maps
// come from), the queue its renderers go to, the job's size and the engine's padding mode (0 nearest
// texel, 1 extrapolated edges).
struct TweakImageJob
{
    EngineConversionContext conversion;
    EngineTileRendererQueue* queue = nullptr;
    int32_t log2Width = 10;
    int32_t log2Height = 10;
    int32_t paddingMode = 0;
};
} // namespace Qvx::PaintEngine

namespace Qvx::PaintEngine::EngineProceduralBindingTypes {

// What the creator of a binding says of it.
struct TweakImageDescription
{
    std::string identifier;
    int32_t colorSpace = 0; // the output colour space wanted; 0 lets the input's options choose
    int32_t channelType = 0; // the channel bit the image stands for; 0 when none
    int32_t channelSelect = 7; // components fed to the input: 1 red, 2 green, 4 blue, 8 alpha, 7 the colour
};

// The input's flags word: bit 0 four components (a colour image input), bit 1 a float image input.
uint32_t imageInputFlags(const TavrelAir::InputDescBase& input);

// The conversion flags of a component selection: flip and extract one component, or flip only.
uint8_t conversionFlagsForSelect(int32_t channelSelect);

// How a supplied image is converted for the input (the steps of the update operations).
struct TweakImageConversionPlan
{
    bool uniformWhite = false; // alpha of a one-component image: opaque white instead of a conversion
    uint8_t firstFlags = 0;
    bool second = false; // a second conversion of the first result
    uint8_t secondFlags = 0;
};

class TweakImageBase
{
public:
    explicit TweakImageBase(const TweakImageDescription& description);
    TweakImageBase(const TweakImageBase&) = delete;
    TweakImageBase& operator=(const TweakImageBase&) = delete;
    // Unpins what the graph was given and releases the image.
    virtual ~TweakImageBase();

    // Writes the binding's share of the graph's render key (two 32-bit words, low word first); nothing here.
    virtual void addToKey(uint32_t* words) const;
    // The colour space of the images this kind supplies.
    virtual int32_t traits() const = 0;

    // Reads the image input's options and flags into the conversion parameters.
    void configure(const TavrelAir::InputDescBase& input);
    // Gives the instance the image (or resets it without one); the same surface gives the same image, which
    // the instance ignores.
    void applyImage(TavrelAir::InputInstanceBase& instance);
    void releaseImage();
    void setChannelSelect(int32_t value);
    // The image becomes a new 16 x 16 surface of one colour: four float components for a colour input, else
    // one; the alpha in every component when the input takes the alpha.
    void fillUniform(EngineRenderContext& context, EngineSurfacePool& pool, const std::array<float, 4>& colour);

    // The conversion of a supplied image of `components` components and a size of 2^log2Width x
    // 2^log2Height in `tiles` tiles, for a job of 2^jobLog2Width x 2^jobLog2Height with the engine's
    // padding mode (0 nearest texel, 1 extrapolated edges).
    // Converts a supplied image into the binding's image (a null surface leaves the image as it was). The
    // conversions are queued on the job's queue; the image is taken when the graph is given it. `reader`
    // reads `supplied` (a plain reader is made when none is given).
    void convertSupplied(const TweakImageJob& job, const EngineTiledSurface* supplied,
        std::unique_ptr<EngineSurfaceReaderBase> reader = nullptr);
    // Converts a source's render (its cached image); a render of a plain colour leaves the image as it was.
    void updateFromRender(const TweakImageJob& job, const EngineSourceRender& render);

    TweakImageConversionPlan conversionPlan(uint32_t components, int32_t log2Width, int32_t log2Height, int32_t tiles,
        int32_t jobLog2Width, int32_t jobLog2Height, int32_t paddingMode) const;

    std::string identifier;
    int32_t colorSpace = 0;
    int32_t channelType = 0;
    int32_t channelSelect = 7;
    ConversionParams params;
    int32_t padding = 0;
    EngineSurfaceRef image;
    EngineSurfaceRef pinned;

private:
    // The converted result, once rendered, becomes `image`.
    void takeConverted();

    std::vector<std::unique_ptr<EngineTileRendererBase>> conversions_;
    std::unique_ptr<EngineTiledSurface> converted_[2];
    int convertedLast_ = -1;
    // The image handed for `pinned`, kept so that an unchanged surface is handed as the same image.
    TavrelAir::InputImage::SPtr handed_;
};

} // namespace Qvx::PaintEngine::EngineProceduralBindingTypes
