#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TavrelEngine {

using Rgba = std::array<float, 4>;

// A value of a node: a constant, or component 0 of a float input named by uid ("@uid" in the graph text).
struct Parameter
{
    float constant = 0.f;
    std::uint32_t inputUid = 0;
    bool fromInput = false;
};

struct Node
{
    enum Kind
    {
        Uniform,
        Gradient,
        Shape,
        Noise,
        Levels,
        Blend,
        NormalFromHeight,
        ImageInput,
    };
    std::string id;
    Kind kind = Uniform;
    // Node operands by position in `nodes`.
    int sourceA = -1;
    int sourceB = -1;
    Rgba colourA {};
    Rgba colourB {};
    Parameter parameters[2];
    std::uint32_t imageInputUid = 0;
    std::uint32_t seed = 0;
};

struct GraphInput
{
    std::uint32_t uid = 0;
    std::int32_t type = 0;
    std::string identifier;
    // Up to four components; integers are stored exactly as their bits.
    std::array<std::uint32_t, 4> defaultValue {};
};

struct GraphOutput
{
    enum Kind
    {
        ImageOutput,
        MeanOutput,
    };
    std::uint32_t uid = 0;
    std::string identifier;
    Kind kind = ImageOutput;
    int node = -1;
    std::int32_t format = 0;
    std::uint32_t mipmaps = 0;
    // Channel usage names ("baseColor", "normal", ...), first the default one; only the description reads them.
    std::vector<std::string> usages;
};

// A graph file (see FORMAT.md): inputs, nodes and outputs of one or more graphs.
struct Graph
{
    std::string packageName;
    std::string graphName;
    std::vector<GraphInput> inputs;
    std::vector<Node> nodes;
    std::vector<GraphOutput> outputs;

    // False with `error` set when the text is not a graph file.
    bool parse(const std::string& text, std::string& error);
    const GraphInput* findInput(std::uint32_t uid) const;
};

// The value of every input while a graph renders: raw component bits by input uid, and the image of each
// image input (RGBA8 pixels, read while the engine holds the image's lock).
struct RenderValues
{
    std::map<std::uint32_t, std::array<std::uint32_t, 4>> numbers;
    // RGBA8 pixels, top row first; or, for the OpenGL engine, a GL texture of the caller's context (sampled
    // as it is, row 0 first; a one-component texture reads as grey).
    struct ImageView
    {
        const std::uint8_t* pixels = nullptr;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        std::uint32_t glTexture = 0;
        bool grey = false;
    };
    std::map<std::uint32_t, ImageView> images;

    float parameter(const Parameter& p) const;
};

// The points where a render looks at its stop flag: before each row of a node image, of the conversion of an
// image into its output's format, of a mean, of a derived output's mixing, and once more before an output is
// published.
enum class StopPoint
{
    NodeRow,
    ConversionRow,
    MeanRow,
    MixRow,
    Publication,
};
// Called, from any render thread, at each stop point just before the flag is looked at. Tests install one to
// see that every phase hears a stop and how much work follows it; none is installed otherwise.
using StopPointHook = void (*)(StopPoint point);
void setStopPointHook(StopPointHook hook);
// Tells the hook that `point` is reached, then answers whether `stop` is set. Never true without a flag.
bool stopHeard(const std::atomic<bool>* stop, StopPoint point);

// Evaluates node `index` at the pixels of rows [firstRow, endRow) of a width x height image into `out`. With
// `stop`, it is looked at before every row: once set, the rows left are not written and the answer is false.
bool renderRows(const Graph& graph, int index, std::uint32_t width, std::uint32_t height, const RenderValues& values,
    std::uint32_t firstRow, std::uint32_t endRow, Rgba* out, const std::atomic<bool>* stop = nullptr);

// Evaluates node `index` at every pixel of a width x height image; row-major RGBA floats.
std::vector<Rgba> renderNode(const Graph& graph, int index, std::uint32_t width, std::uint32_t height,
    const RenderValues& values, unsigned threads = 1);

// The hash the noise node uses: a 32-bit integer of (x, y, seed).
std::uint32_t noiseHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed);

} // namespace TavrelEngine
