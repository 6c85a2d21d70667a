/*
 * Parses the text form of a graph and evaluates its nodes on the CPU. `Graph::parse` accepts a
 * source only if it was declared on an earlier line, so the nodes form a graph without cycles, and
 * `Evaluator::at` relies on that to compute a pixel by plain recursion through the sources.
 * `renderRows` runs it over a band of rows and can be stopped between rows; `renderNode` splits an
 * image into such bands, one per thread. The threads share the graph and the input values, which
 * they only read.
 */
#include "engines/materialengine/src/MaterialGraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <thread>

namespace TavrelEngine {
namespace {

// Takes one word: "@12" refers to input 12, "0.5" is a constant. False when the word is missing or
// does not start with a number, as with a lone "@".
bool readParameter(std::istream& in, Parameter& out)
{
    std::string word;
    if (!(in >> word))
        return false;
    if (word[0] == '@') {
        out.fromInput = true;
        std::istringstream number(word.substr(1));
        number.imbue(std::locale::classic());
        return bool(number >> out.inputUid);
    }
    std::istringstream number(word);
    number.imbue(std::locale::classic());
    return bool(number >> out.constant);
}

bool readColour(std::istream& in, Rgba& out)
{
    for (float& c : out) {
        if (!(in >> c))
            return false;
    }
    return true;
}

float clamp01(float v)
{
    // In this argument order a NaN becomes 0, because `std::max` keeps its first argument when the
    // comparison is false.
    return std::min(1.f, std::max(0.f, v));
}

// Shared by the whole process and atomic, since render threads may read it while another thread
// installs a hook.
std::atomic<StopPointHook> stopPointHook { nullptr };

} // namespace

void setStopPointHook(StopPointHook hook)
{
    stopPointHook.store(hook);
}

bool stopHeard(const std::atomic<bool>* stop, StopPoint point)
{
    // Without a flag the hook is not called either, so a render that passes no `stop` reports no
    // stop points.
    if (!stop)
        return false;
    // Loaded once into a local, so that the pointer tested is the pointer called even if the hook
    // is replaced in between.
    if (StopPointHook hook = stopPointHook.load(std::memory_order_relaxed))
        hook(point);
    // Relaxed order is enough: the flag only asks for an end, and no other data is read on the
    // strength of it.
    return stop->load(std::memory_order_relaxed);
}

std::uint32_t noiseHash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    // The products wrap modulo 2^32 by the rules of unsigned arithmetic. (0, 0, 0) hashes to 0, so
    // with seed 0 the noise at pixel (0, 0) is black.
    std::uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float RenderValues::parameter(const Parameter& p) const
{
    if (!p.fromInput)
        return p.constant;
    auto it = numbers.find(p.inputUid);
    // An input without a value counts as 0; the default stored in its `GraphInput` is not
    // consulted here.
    if (it == numbers.end())
        return 0.f;
    float value;
    // The word holds the bits of a float, so they are copied, not converted: 0x3F800000 reads as
    // 1.
    std::memcpy(&value, &it->second[0], sizeof value);
    return value;
}

// A linear search in which the first input with the uid wins. The pointer leads into `inputs`, so
// it is valid only until that vector changes.
const GraphInput* Graph::findInput(std::uint32_t uid) const
{
    for (const GraphInput& input : inputs) {
        if (input.uid == uid)
            return &input;
    }
    return nullptr;
}

// Works line by line and appends each record as it is read. Nothing is cleared first, and after a
// failure the records of the earlier lines remain in the graph.
bool Graph::parse(const std::string& text, std::string& error)
{
    std::istringstream lines(text);
    lines.imbue(std::locale::classic());
    std::string line;
    int number = 0;
    std::map<std::string, int> nodeIndex;
    // Gives the position in `nodes`, or -1 for an id not declared so far. Refusing -1 below rules
    // out forward references, and with them cycles.
    const auto node = [&](const std::string& id) {
        auto it = nodeIndex.find(id);
        return it == nodeIndex.end() ? -1 : it->second;
    };
    bool header = false;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so that error messages give the line
        // as an editor shows it.
        ++number;
        const auto hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        in.imbue(std::locale::classic());
        std::string keyword;
        if (!(in >> keyword))
            continue;
        // Returns false itself, so a caller can set the message and leave in one statement.
        const auto fail = [&](const char* what) {
            error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        // The first line with content has to be "tavrel-graph 1"; no other keyword is accepted
        // before it.
        if (!header) {
            int version = 0;
            if (keyword != "tavrel-graph" || !(in >> version) || version != 1)
                return fail("not a graph file");
            header = true;
        } else if (keyword == "package") {
            in >> packageName;
        } else if (keyword == "graph") {
            in >> graphName;
        } else if (keyword == "input") {
            GraphInput input;
            if (!(in >> input.uid >> input.type >> input.identifier))
                return fail("input needs a uid, a type and an identifier");
            // Types 0 to 3 have float components, the others integers. The loop stops at the first
            // component it cannot read, so a line may give fewer than four and the rest stay zero.
            const bool isFloat = input.type >= 0 && input.type <= 3;
            for (int i = 0; i < 4; ++i) {
                if (isFloat) {
                    float value = 0.f;
                    if (!(in >> value))
                        break;
                    // Stores the bits, not the number: 0.5 becomes 0x3F000000, which
                    // `RenderValues::parameter` can copy back unchanged.
                    std::memcpy(&input.defaultValue[i], &value, 4);
                } else {
                    std::int32_t value = 0;
                    if (!(in >> value))
                        break;
                    std::memcpy(&input.defaultValue[i], &value, 4);
                }
            }
            inputs.push_back(input);
        } else if (keyword == "node") {
            Node n;
            std::string kind;
            if (!(in >> n.id >> kind) || nodeIndex.count(n.id))
                return fail("node needs a new id and a kind");
            std::string a, b;
            // Each kind reads its operands into `n` and reports through `ok`, so one check after
            // the chain covers them all.
            bool ok = true;
            if (kind == "uniform") {
                n.kind = Node::Uniform;
                ok = readColour(in, n.colourA);
            } else if (kind == "gradient") {
                n.kind = Node::Gradient;
                ok = readColour(in, n.colourA) && readColour(in, n.colourB);
            } else if (kind == "shape") {
                n.kind = Node::Shape;
                ok = readParameter(in, n.parameters[0]);
            } else if (kind == "noise") {
                n.kind = Node::Noise;
                ok = bool(in >> n.seed);
            } else if (kind == "levels") {
                n.kind = Node::Levels;
                ok = bool(in >> a) && readParameter(in, n.parameters[0]) && readParameter(in, n.parameters[1]);
                // If no id could be read, `a` is empty and matches no node, because ids read from
                // a stream have at least one character.
                n.sourceA = node(a);
                ok = ok && n.sourceA >= 0;
            } else if (kind == "blend") {
                n.kind = Node::Blend;
                ok = bool(in >> a >> b) && readParameter(in, n.parameters[0]);
                n.sourceA = node(a);
                n.sourceB = node(b);
                ok = ok && n.sourceA >= 0 && n.sourceB >= 0;
            } else if (kind == "normal") {
                n.kind = Node::NormalFromHeight;
                ok = bool(in >> a) && readParameter(in, n.parameters[0]);
                n.sourceA = node(a);
                ok = ok && n.sourceA >= 0;
            } else if (kind == "image") {
                n.kind = Node::ImageInput;
                ok = bool(in >> n.imageInputUid);
            } else {
                return fail("unknown node kind");
            }
            if (!ok)
                return fail("bad node operands (sources must be declared first)");
            // Registered only once its operands are resolved, so a node cannot name itself as a
            // source. The index is taken before the push and is therefore the node's own position.
            nodeIndex[n.id] = int(nodes.size());
            nodes.push_back(n);
        } else if (keyword == "output") {
            GraphOutput output;
            std::string kind, source;
            if (!(in >> output.uid >> output.identifier >> kind >> source))
                return fail("output needs a uid, an identifier, a kind and a node");
            output.node = node(source);
            if (output.node < 0)
                return fail("output of an unknown node");
            if (kind == "image") {
                // The format and mipmap count that follow are optional; both stay 0 when the line
                // ends here.
                output.kind = GraphOutput::ImageOutput;
                in >> output.format >> output.mipmaps;
            } else if (kind == "mean") {
                output.kind = GraphOutput::MeanOutput;
            } else {
                return fail("unknown output kind");
            }
            outputs.push_back(output);
        } else if (keyword == "usage") {
            std::uint32_t uid = 0;
            std::string name;
            if (!(in >> uid >> name))
                return fail("usage needs an output uid and a name");
            // Looks only at outputs already read, so a usage line has to come after its output. If
            // two outputs share a uid, the first gets the name.
            auto named
                = std::find_if(outputs.begin(), outputs.end(), [uid](const GraphOutput& o) { return o.uid == uid; });
            if (named == outputs.end())
                return fail("usage of an unknown output");
            named->usages.push_back(name);
        } else {
            return fail("unknown keyword");
        }
    }
    // Reached without a header when the text has nothing but blank lines and comments; no line is
    // at fault, so the message has no number.
    if (!header) {
        error = "empty graph file";
        return false;
    }
    return true;
}

namespace {

// Computes single pixels of a node on demand. Results are not cached: a node read along two paths
// is evaluated twice, and each normal node evaluates its source four times per pixel, so two in a
// row cost sixteen evaluations of the node below them.
struct Evaluator
{
    Evaluator(const Graph& graph_, const RenderValues& values_, std::uint32_t width_, std::uint32_t height_)
        : graph(graph_)
        , values(values_)
        , width(width_)
        , height(height_)
    {
        // Parameters are looked up once per render, not per pixel.
        for (const Node& n : graph.nodes)
            parameters.push_back({ values.parameter(n.parameters[0]), values.parameter(n.parameters[1]) });
    }

    // Held by reference, so the graph and the values must outlive the evaluator.
    const Graph& graph;
    const RenderValues& values;
    std::uint32_t width, height;
    // Indexed like `graph.nodes`; the constructor adds one entry per node in the same order.
    std::vector<std::array<float, 2>> parameters;

    // `index` is not checked and must be a position in `nodes`. The recursion ends because a
    // parsed source always has a smaller index than its reader.
    Rgba at(int index, std::uint32_t x, std::uint32_t y)
    {
        const Node& n = graph.nodes[std::size_t(index)];
        // Samples at pixel centres: a width of 4 gives u = 0.125, 0.375, 0.625 and 0.875, so a
        // gradient never quite reaches its end colours.
        const float u = (float(x) + 0.5f) / float(width);
        const float v = (float(y) + 0.5f) / float(height);
        switch (n.kind) {
        case Node::Uniform:
            return n.colourA;
        case Node::Gradient: {
            Rgba c;
            for (int i = 0; i < 4; ++i)
                c[i] = n.colourA[i] + (n.colourB[i] - n.colourA[i]) * u;
            return c;
        }
        case Node::Shape: {
            const float hardness = clamp01(parameters[std::size_t(index)][0]);
            // Twice the distance from the centre: 1 at the middle of an edge, about 1.41 towards a
            // corner.
            const float r = 2.f * std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
            // Full inside `hardness`, then a linear fall to 0 at r = 1: hardness 0.5 and r 0.75
            // give 0.25 / 0.5 = 0.5. With hardness 1 one of the first two cases applies, so the
            // division by zero is not reached.
            const float s = r <= hardness ? 1.f : (r >= 1.f ? 0.f : (1.f - r) / (1.f - hardness));
            return { s, s, s, 1.f };
        }
        case Node::Noise: {
            // Divided as a double, which holds every 32-bit integer exactly; a float would round
            // the hash before the division.
            const float s = float(double(noiseHash(x, y, n.seed)) / 4294967295.0);
            return { s, s, s, 1.f };
        }
        case Node::Levels: {
            Rgba c = at(n.sourceA, x, y);
            const float low = parameters[std::size_t(index)][0];
            const float high = parameters[std::size_t(index)][1];
            // Alpha passes through. With low 0.2 and high 0.6, 0.3 becomes 0.25; when high is not
            // above low, the node is a threshold at high instead of dividing by zero or a negative
            // range.
            for (int i = 0; i < 3; ++i)
                c[i] = high > low ? clamp01((c[i] - low) / (high - low)) : (c[i] >= high ? 1.f : 0.f);
            return c;
        }
        case Node::Blend: {
            const Rgba a = at(n.sourceA, x, y);
            const Rgba b = at(n.sourceB, x, y);
            const float f = clamp01(parameters[std::size_t(index)][0]);
            Rgba c;
            for (int i = 0; i < 4; ++i)
                c[i] = a[i] + (b[i] - a[i]) * f;
            return c;
        }
        case Node::NormalFromHeight: {
            // Coordinates are signed and 64 bits wide so that the neighbour left of x = 0 is -1
            // and clamps to 0. In unsigned arithmetic it would wrap and clamp to the opposite
            // edge.
            const auto height0 = [&](std::int64_t px, std::int64_t py) {
                px = std::clamp<std::int64_t>(px, 0, std::int64_t(width) - 1);
                py = std::clamp<std::int64_t>(py, 0, std::int64_t(this->height) - 1);
                return at(n.sourceA, std::uint32_t(px), std::uint32_t(py))[0];
            };
            const float strength = parameters[std::size_t(index)][0];
            const float dx = (height0(x + 1, y) - height0(std::int64_t(x) - 1, y)) * 0.5f * strength;
            const float dy = (height0(x, y + 1) - height0(x, std::int64_t(y) - 1)) * 0.5f * strength;
            // The added 1 keeps the length at 1 or more, so the divisions below are always
            // defined.
            const float length = std::sqrt(dx * dx + dy * dy + 1.f);
            // Maps components from [-1, 1] to [0, 1]. A flat source gives (0.5, 0.5, 1);
            // neighbours 0 and 1 along x at strength 1 give dx = 0.5 and about (0.28, 0.5, 0.95).
            return { (-dx / length) * 0.5f + 0.5f, (-dy / length) * 0.5f + 0.5f, (1.f / length) * 0.5f + 0.5f, 1.f };
        }
        case Node::ImageInput: {
            auto it = values.images.find(n.imageInputUid);
            // No entry, no CPU pixels or an empty size gives transparent black; this also keeps
            // `width - 1` below from wrapping.
            if (it == values.images.end() || !it->second.pixels || !it->second.width || !it->second.height)
                return { 0.f, 0.f, 0.f, 0.f };
            const auto& image = it->second;
            // Takes the nearest texel without filtering: a 2-wide image drawn 4 wide uses columns
            // 0, 0, 1, 1. The minimum catches a product that rounds up to the full width.
            const std::uint32_t ix = std::min(image.width - 1, std::uint32_t(u * float(image.width)));
            const std::uint32_t iy = std::min(image.height - 1, std::uint32_t(v * float(image.height)));
            const std::uint8_t* p = image.pixels + (std::size_t(iy) * image.width + ix) * 4;
            return { p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f };
        }
        }
        return {};
    }
};

} // namespace

// `out` receives `firstRow` at its very start, not at that row's place in the full image; the
// caller adds the offset. An empty range gives true without looking at `stop`.
bool renderRows(const Graph& graph, int index, std::uint32_t width, std::uint32_t height, const RenderValues& values,
    std::uint32_t firstRow, std::uint32_t endRow, Rgba* out, const std::atomic<bool>* stop)
{
    Evaluator evaluator { graph, values, width, height };
    for (std::uint32_t y = firstRow; y < endRow; ++y) {
        // Looked at per row, so that a stop ends even one large image within a row's time.
        if (stopHeard(stop, StopPoint::NodeRow))
            return false;
        for (std::uint32_t x = 0; x < width; ++x)
            *out++ = evaluator.at(index, x, y);
    }
    return true;
}

std::vector<Rgba> renderNode(const Graph& graph, int index, std::uint32_t width, std::uint32_t height,
    const RenderValues& values, unsigned threads)
{
    // Widened before the multiplication, so the pixel count is not cut to 32 bits.
    std::vector<Rgba> pixels(std::size_t(width) * height);
    // No more threads than rows, and at least one, even for a height or thread count of 0.
    threads = std::max(1u, std::min(threads, height));
    // Bands do not overlap, so the threads write to `pixels` without a lock. The captures are
    // references, which is sound because the workers are joined before this function returns.
    const auto rows = [&](std::uint32_t begin, std::uint32_t end) {
        renderRows(graph, index, width, height, values, begin, end, pixels.data() + std::size_t(begin) * width);
    };
    std::vector<std::thread> workers;
    // One band's end is computed like the next one's start, so no row is lost or done twice: 10
    // rows on 4 threads split into 0-2, 2-5, 5-7 and 7-10, ends excluded.
    for (unsigned t = 1; t < threads; ++t)
        workers.emplace_back(rows, height * t / threads, height * (t + 1) / threads);
    // The calling thread takes the first band itself, after starting the others so that all run at
    // once.
    rows(0, height / threads);
    for (auto& worker : workers)
        worker.join();
    return pixels;
}

} // namespace TavrelEngine
